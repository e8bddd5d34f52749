/*
 * Keeps mode, columns, cursor and page offset in the BIOS data area and reads them back from
 * there, so a direct write to that memory is seen by the next call. Pixels, palette and picture
 * size live in members instead. Service turns interrupt 10h registers into calls on the other
 * methods, and BuildFrame joins both halves into a frame for the host. A serial number rises with
 * each change of mode, palette or picture and tells when picture text has gone stale.
 */
#include "pc/video.h"

#include <algorithm>
#include <cstring>

#include "pc/machine.h"
#include "pc/vga_palette.h"

namespace pc {

namespace {

struct ModeInfo {
  uint8_t mode;
  bool text;
  int columns;
  int width, height, colours;
};

constexpr ModeInfo kModes[] = {
    {0x00, true, 40, 0, 0, 0},       {0x01, true, 40, 0, 0, 0},
    {0x02, true, 80, 0, 0, 0},       {0x03, true, 80, 0, 0, 0},
    {0x04, false, 40, 320, 200, 4},  {0x05, false, 40, 320, 200, 4},
    {0x06, false, 80, 640, 200, 2},  {0x07, true, 80, 0, 0, 0},
    {0x0D, false, 40, 320, 200, 16}, {0x0E, false, 80, 640, 200, 16},
    {0x0F, false, 80, 640, 350, 2},  {0x10, false, 80, 640, 350, 16},
    {0x11, false, 80, 640, 480, 2},  {0x12, false, 80, 640, 480, 16},
    {0x13, false, 40, 320, 200, 16},
};

const ModeInfo* FindMode(uint8_t mode) {
  for (const ModeInfo& info : kModes) {
    if (info.mode == mode) return &info;
  }
  return nullptr;
}

constexpr uint16_t kPageBytes = 4096;

}  // namespace

void Video::Reset() {
  SetMode(machine_.adapter().colour_display ? 0x03 : 0x07);
}

uint8_t Video::mode() const {
  return machine_.Peek(bda::kSegment, bda::kVideoMode);
}

// An unlisted mode number, which can be poked into the data area, counts as text, so BuildFrame
// offers no pixels for it.
bool Video::text_mode() const {
  const ModeInfo* info = FindMode(mode());
  return info == nullptr || info->text;
}

int Video::columns() const {
  return machine_.PeekWord(bda::kSegment, bda::kColumns);
}

uint16_t Video::TextSegment() const {
  return mode() == 0x07 ? 0xB000 : 0xB800;
}

uint16_t Video::PageOffset() const {
  return machine_.PeekWord(bda::kSegment, bda::kPageOffset);
}

// Bit 7 is split off first: 83h selects mode 3 and keeps the memory. A mode that is unlisted or
// that the adapter lacks returns before anything is written, so the old mode stays whole.
void Video::SetMode(uint8_t requested) {
  const bool keep_memory = (requested & 0x80) != 0;
  const uint8_t mode = requested & 0x7F;
  const ModeInfo* info = FindMode(mode);
  if (info == nullptr || !machine_.adapter().SupportsMode(mode)) return;  // the BIOS ignores it
  Machine& m = machine_;
  // The mode goes in first because TextSegment() reads it back when the text memory is cleared
  // below.
  m.Poke(bda::kSegment, bda::kVideoMode, mode);
  m.PokeWord(bda::kSegment, bda::kColumns, uint16_t(info->columns));
  m.PokeWord(bda::kSegment, bda::kPageSize, kPageBytes);
  m.PokeWord(bda::kSegment, bda::kPageOffset, 0);
  for (int page = 0; page < 8; ++page)
    m.PokeWord(bda::kSegment, uint16_t(bda::kCursorPos + 2 * page), 0);
  m.Poke(bda::kSegment, bda::kActivePage, 0);
  m.Poke(bda::kSegment, bda::kRows, 24);
  SetCursorShape(mode == 0x07 ? 0x0B : 0x06, mode == 0x07 ? 0x0C : 0x07);
  if (info->text) {
    width_ = height_ = colours_ = 0;
    if (!keep_memory) {
      const uint32_t base = uint32_t(TextSegment()) << 4;
      for (uint32_t i = 0; i < 0x4000; i += 2) {
        if (!m.Mapped(base + i)) break;
        *m.Linear(base + i) = 0x20;
        *m.Linear(base + i + 1) = 0x07;
      }
    }
  } else {
    width_ = info->width;
    height_ = info->height;
    colours_ = info->colours;
    // Even with bit 7 set, a buffer of another size cannot be kept: going from 320 x 200 to 640 x
    // 350 needs 224000 bytes where 64000 stood.
    if (!keep_memory || pixels_.size() != size_t(width_) * height_) {
      pixels_.assign(size_t(width_) * height_, 0);
    }
    std::array<uint32_t, 16> palette{};
    if (colours_ == 2) {
      palette[1] = 0xFFFFFF;
    } else if (colours_ == 4) {
      palette = {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF};
    } else {
      std::copy(std::begin(pc::kVgaPalette), std::end(pc::kVgaPalette), palette.begin());
    }
    palette_ = palette;
  }
  ++serial_;
}

// The low byte holds the column and the high byte the row, one word a page, so page 2 uses
// kCursorPos + 4 and + 5.
void Video::SetCursor(int row, int col) {
  const uint16_t at =
      uint16_t(bda::kCursorPos + 2 * machine_.Peek(bda::kSegment, bda::kActivePage));
  machine_.Poke(bda::kSegment, at, uint8_t(col));
  machine_.Poke(bda::kSegment, uint16_t(at + 1), uint8_t(row));
}

int Video::cursor_row() const {
  const uint16_t at =
      uint16_t(bda::kCursorPos + 2 * machine_.Peek(bda::kSegment, bda::kActivePage));
  return machine_.Peek(bda::kSegment, uint16_t(at + 1));
}

int Video::cursor_col() const {
  const uint16_t at =
      uint16_t(bda::kCursorPos + 2 * machine_.Peek(bda::kSegment, bda::kActivePage));
  return machine_.Peek(bda::kSegment, at);
}

void Video::SetCursorShape(uint8_t start, uint8_t end) {
  machine_.Poke(bda::kSegment, bda::kCursorShape, end);
  machine_.Poke(bda::kSegment, bda::kCursorShape + 1, start);
}

// Bit 5 of the start line hides the cursor: 06h shows it, 26h hides it.
bool Video::cursor_visible() const {
  return (machine_.Peek(bda::kSegment, bda::kCursorShape + 1) & 0x20) == 0;
}

void Video::ShowCursor(bool visible) {
  const uint8_t start = mode() == 0x07 ? 0x0B : 0x06;
  const uint8_t end = mode() == 0x07 ? 0x0C : 0x07;
  SetCursorShape(visible ? start : uint8_t(start | 0x20), end);
}

// A cell is a character, then its attribute: row 12, column 40 of 80 lies (12 * 80 + 40) * 2 =
// 2000 bytes into the page.
void Video::WriteCell(int row, int col, uint8_t ch, uint8_t attr) {
  const uint16_t offset = uint16_t(PageOffset() + (row * columns() + col) * 2);
  machine_.Poke(TextSegment(), offset, ch);
  machine_.Poke(TextSegment(), uint16_t(offset + 1), attr);
}

void Video::ScrollUp(int lines, uint8_t attr, int top, int left, int bottom, int right) {
  const int cols = columns();
  right = std::min(right, cols - 1);
  bottom = std::min(bottom, 24);
  if (top > bottom || left > right) return;
  const int height = bottom - top + 1;
  // A full-height scroll puts the source of each row below the window, so only the blanking branch
  // runs.
  if (lines <= 0 || lines > height) lines = height;
  const uint16_t seg = TextSegment();
  // Rows go from the top down so that each source row is read before it is overwritten. Scrolling
  // rows 5 to 10 by 2 copies 7 to 10 onto 5 to 8 and blanks 9 and 10.
  for (int row = top; row <= bottom; ++row) {
    const int from = row + lines;
    for (int col = left; col <= right; ++col) {
      const uint16_t dst = uint16_t(PageOffset() + (row * cols + col) * 2);
      if (from <= bottom) {
        const uint16_t src = uint16_t(PageOffset() + (from * cols + col) * 2);
        machine_.PokeWord(seg, dst, machine_.PeekWord(seg, src));
      } else {
        machine_.Poke(seg, dst, 0x20);
        machine_.Poke(seg, uint16_t(dst + 1), attr);
      }
    }
  }
}

// Another size than 80 x 25 x 2 bytes leaves the earlier text in place. The serial noted here ties
// the text to the current picture, so call this after drawing.
void Video::SetPictureText(std::vector<uint8_t> cells) {
  if (cells.size() != 4000) return;
  picture_text_ = std::move(cells);
  picture_text_serial_ = serial_;
}

void Video::SetPalette(const std::array<uint32_t, 16>& palette) {
  palette_ = palette;
  ++serial_;
}

// Functions not handled leave the registers as they came; DetectAdapter takes an unchanged AL or
// BL as a no.
void Video::Service(Regs& r) {
  const AdapterTraits& a = machine_.adapter();
  switch (r.ah()) {
    case 0x00:
      SetMode(r.al());
      break;
    case 0x01:
      SetCursorShape(r.ch(), r.cl());
      break;
    case 0x02:
      SetCursor(r.dh(), r.dl());
      break;
    case 0x03:
      r.set_dh(uint8_t(cursor_row()));
      r.set_dl(uint8_t(cursor_col()));
      r.set_ch(machine_.Peek(bda::kSegment, bda::kCursorShape + 1));
      r.set_cl(machine_.Peek(bda::kSegment, bda::kCursorShape));
      break;
    case 0x06:
      ScrollUp(r.al(), r.bh(), r.ch(), r.cl(), r.dh(), r.dl());
      break;
    case 0x0F:
      r.set_al(mode());
      r.set_ah(uint8_t(columns()));
      r.set_bh(machine_.Peek(bda::kSegment, bda::kActivePage));
      break;
    case 0x11:
      if (a.ega && r.al() == 0x30) {
        r.cx = 14;
        r.set_dl(machine_.Peek(bda::kSegment, bda::kRows));
      }
      break;
    case 0x12:
      if (a.ega && r.bl() == 0x10) {
        r.set_bh(a.ega_mono ? 1 : 0);
        r.set_bl(3);  // 256 KB
        r.cx = 0x0009;
      }
      break;
    case 0x1A:
      if (a.vga && r.al() == 0x00) {
        r.set_al(0x1A);
        r.set_bl(a.display_code);
        r.set_bh(a.alternate_code);
      }
      break;
    default:
      break;
  }
}

// The pixel, palette and picture text pointers lead into this object's buffers, so a mode change
// that resizes pixels_ can leave an older frame dangling. Cursor positions become 1-based here.
host::Frame Video::BuildFrame() {
  host::Frame frame;
  const uint32_t base = (uint32_t(TextSegment()) << 4) + PageOffset();
  frame.text = machine_.Linear(base);
  frame.cursor_row = cursor_row() + 1;
  frame.cursor_col = cursor_col() + 1;
  frame.cursor_visible = cursor_visible();
  frame.monochrome = mode() == 0x07;
  if (!text_mode()) {
    frame.graphics = true;
    frame.width = width_;
    frame.height = height_;
    frame.pixels = pixels_.data();
    frame.palette = palette_.data();
    frame.graphics_serial = serial_;
    if (picture_text_serial_ == serial_) frame.picture_text = picture_text_.data();
  }
  return frame;
}

}  // namespace pc
