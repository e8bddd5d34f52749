/*
 * Keeps image_ in step with the frame and returns the area that was redrawn, so the caller need
 * refresh only that. Text is compared cell by cell with the copy saved by the last Paint; graphics
 * are redrawn whole when their serial changes. NextChange relies on the blink and cursor state
 * that Paint leaves behind, so call it after Paint.
 */
#include "host/screen_painter.h"

#include <algorithm>
#include <cstring>

namespace host {

namespace {

constexpr uint64_t kBlinkMicros = 266'667;
constexpr uint64_t kCursorMicros = 133'333;

}  // namespace

ScreenPainter::Area ScreenPainter::Paint(const Frame& frame, const PsfFont& font, uint64_t now,
                                         bool all) {
  // Steady: blinking text shown in its colours, the cursor always drawn.
  const int blink = look_.steady ? 1 : int(now / kBlinkMicros % 2 == 0);
  const int cursor = look_.steady ? 1 : int(now / kCursorMicros % 2 == 0);
  all = all || look_changed_;
  look_changed_ = false;
  Area area;
  if (frame.graphics) {
    if (all || !last_graphics_ || frame.graphics_serial != last_serial_) {
      image_ = RenderFrame(frame, font, true, false, look_);
      area = Area::Whole(image_);
    }
    // A picture has no blinking text or cursor, so NextChange must not wake for them.
    blinking_ = false;
    last_cursor_pos_ = -1;
  } else {
    area = PaintText(frame, font, all, blink, cursor);
  }
  // Saved only after PaintText, which compares the new values with the old ones.
  last_graphics_ = frame.graphics;
  last_serial_ = frame.graphics_serial;
  last_blink_ = blink;
  last_cursor_ = cursor;
  return area;
}

ScreenPainter::Area ScreenPainter::PaintText(const Frame& frame, const PsfFont& font, bool all,
                                             int blink, int cursor) {
  // Rows and columns count from 1, and columns stay below 100, so each cell has its own number; -1
  // means no cursor. Cell 81 is row 2, column 2: 202.
  const int cursor_pos = frame.cursor_visible ? frame.cursor_row * 100 + frame.cursor_col : -1;
  all = all || last_graphics_ || last_text_.size() != 4000 || image_.width != 640 ||
        image_.height != 25 * font.height();
  if (all) image_ = RenderFrame(frame, font, blink == 1, cursor == 1, look_);
  // The rows and columns of text cells drawn again.
  int first = all ? 0 : 25, last = all ? 24 : -1, leftmost = all ? 0 : 80,
      rightmost = all ? 79 : -1;
  blinking_ = false;
  // Runs even after a full redraw, because blinking_ has to be worked out from every cell.
  for (int cell = 0; cell < 2000; ++cell) {
    const uint8_t attr = frame.text[cell * 2 + 1];
    blinking_ = blinking_ || (attr & 0x80);
    if (all) continue;
    const int pos = (cell / 80 + 1) * 100 + cell % 80 + 1;
    // A cell is redrawn if its character or attribute changed, if it blinks and the phase turned,
    // or if the cursor left it, reached it or changed phase on it.
    const bool redraw =
        std::memcmp(&last_text_[size_t(cell * 2)], &frame.text[cell * 2], 2) != 0 ||
        ((attr & 0x80) && blink != last_blink_) ||
        ((pos == cursor_pos || pos == last_cursor_pos_) &&
         (cursor_pos != last_cursor_pos_ || (cursor_pos >= 0 && cursor != last_cursor_)));
    if (!redraw) continue;
    DrawTextCell(image_, frame, frame.text, cell, font, blink == 1, cursor == 1, false, look_);
    first = std::min(first, cell / 80);
    last = std::max(last, cell / 80);
    leftmost = std::min(leftmost, cell % 80);
    rightmost = std::max(rightmost, cell % 80);
  }
  last_text_.assign(frame.text, frame.text + 4000);
  last_cursor_pos_ = cursor_pos;
  if (last < first) return {};
  const int cell_width = image_.width / 80;
  // The end row and column are exclusive, hence the + 1.
  return {first * font.height(), (last + 1) * font.height(), leftmost * cell_width,
          (rightmost + 1) * cell_width};
}

void ScreenPainter::SetLook(const ScreenLook& look) {
  // An unchanged look returns early, so it does not force a full redraw.
  if (look == look_) return;
  look_ = look;
  look_changed_ = true;
}

uint64_t ScreenPainter::NextChange(uint64_t now, uint64_t until) const {
  uint64_t wake = until;
  if (look_.steady) return wake;  // nothing changes by itself
  // Rounds up to the next phase boundary: at 300,000 the text next turns at 533,334 and the cursor
  // at 399,999.
  if (blinking_) wake = std::min(wake, (now / kBlinkMicros + 1) * kBlinkMicros);
  if (last_cursor_pos_ >= 0) wake = std::min(wake, (now / kCursorMicros + 1) * kCursorMicros);
  return wake;
}

}  // namespace host
