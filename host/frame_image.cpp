#include "host/frame_image.h"

#include <cstdio>

#include "pc/vga_palette.h"

namespace host {

namespace {

// The 80 x 25 cells of `cells` in the font; `bright_backgrounds`: bit 7 of an attribute is a
// bright background, else blinking.
Image RenderCells(const Frame& frame, const uint8_t* cells, const PsfFont& font, bool blink_on,
                  bool cursor_on, bool bright_backgrounds, const ScreenLook& look) {
  Image image;
  image.width = 80 * 8;
  image.height = 25 * font.height();
  image.pixels.resize(size_t(image.width) * size_t(image.height));
  for (int cell = 0; cell < 2000; ++cell) {
    DrawTextCell(image, frame, cells, cell, font, blink_on, cursor_on, bright_backgrounds, look);
  }
  return image;
}

}  // namespace

void DrawTextCell(Image& image, const Frame& frame, const uint8_t* cells, int cell,
                  const PsfFont& font, bool blink_on, bool cursor_on, bool bright_backgrounds,
                  const ScreenLook& look) {
  const int h = font.height();
  const uint8_t ch = cells[cell * 2], attr = cells[cell * 2 + 1];
  uint32_t fg = pc::kVgaPalette[attr & 0x0F];
  uint32_t bg = pc::kVgaPalette[(attr >> 4) & (bright_backgrounds ? 0x0F : 0x07)];
  if (frame.monochrome) {  // the monochrome display's own rules
    const int a = attr & 0x77;
    fg = a == 0 ? 0 : a == 0x70 ? 0 : (attr & 0x08) ? 0xFFFFFF : 0xAAAAAA;
    bg = a == 0x70 ? 0xAAAAAA : 0;
  }
  if (look.contrast) fg = ReadableForeground(fg, bg);
  const bool hidden = (attr & 0x80) && !blink_on && !bright_backgrounds;
  const int row = cell / 80, col = cell % 80;
  const uint8_t* glyph = font.Glyph(ch);
  const bool underline = frame.monochrome && (attr & 0x07) == 0x01;
  const bool cursor = cursor_on && frame.cursor_visible && row == frame.cursor_row - 1 &&
                      col == frame.cursor_col - 1;
  for (int y = 0; y < h; ++y) {
    uint8_t bits = hidden ? 0 : glyph[y];
    if ((underline && y == h - 1) || (cursor && y >= h - 3 && y < h - 1)) bits = 0xFF;
    uint32_t* out = &image.pixels[size_t(row * h + y) * size_t(image.width) + size_t(col * 8)];
    for (int x = 0; x < 8; ++x) out[x] = (bits & (0x80 >> x)) ? fg : bg;
  }
}

Image RenderFrame(const Frame& frame, const PsfFont& font, bool blink_on, bool cursor_on,
                  const ScreenLook& look) {
  if (!frame.graphics) {
    return RenderCells(frame, frame.text, font, blink_on, cursor_on, false, look);
  }
  Image image;
  image.width = frame.width;
  image.height = frame.height;
  image.pixels.resize(size_t(frame.width) * size_t(frame.height));
  const std::array<uint32_t, 16> colours = PictureColours(frame, look);
  for (size_t i = 0; i < image.pixels.size(); ++i)
    image.pixels[i] = colours[frame.pixels[i] & 0x0F];
  return image;
}

Image RenderPictureText(const Frame& frame, const PsfFont& font, const ScreenLook& look) {
  Frame cells = frame;
  cells.monochrome = false;
  cells.cursor_visible = false;
  return RenderCells(cells, frame.picture_text, font, true, false, true, look);
}

}  // namespace host
