// The video BIOS and the display memory behind it: text pages at B000h/B800h (in the
// machine's memory) and a frame buffer for the graphics modes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "host/host.h"

namespace pc {

class Machine;
struct Regs;

class Video {
 public:
  explicit Video(Machine& machine) : machine_(machine) {}

  void Reset();                // the adapter's text mode, as after power-on
  void SetMode(uint8_t mode);  // 10h AH = 00h; bit 7 keeps the display memory
  uint8_t mode() const;
  bool text_mode() const;
  int columns() const;
  uint16_t TextSegment() const;  // B000h in mode 7, else B800h
  uint16_t PageOffset() const;

  // Cursor of the active page, rows and columns from 0.
  void SetCursor(int row, int col);
  int cursor_row() const;
  int cursor_col() const;
  void SetCursorShape(uint8_t start, uint8_t end);
  bool cursor_visible() const;
  void ShowCursor(bool visible);

  // Scrolls a window of the active text page up by `lines` (0 blanks it), rows and columns
  // from 0, filling with blanks in `attr`.
  void ScrollUp(int lines, uint8_t attr, int top, int left, int bottom, int right);
  void WriteCell(int row, int col, uint8_t ch, uint8_t attr);  // rows, columns from 0

  void Service(Regs& regs);  // interrupt 10h

  // Graphics frame buffer of the current graphics mode.
  int width() const { return width_; }
  int height() const { return height_; }
  int colours() const { return colours_; }
  uint8_t* pixels() { return pixels_.data(); }
  void SetPalette(const std::array<uint32_t, 16>& palette);
  void PictureChanged() { ++serial_; }
  // A text page of the picture now shown (4000 bytes, see host::Frame::picture_text); it
  // stands until the picture changes.
  void SetPictureText(std::vector<uint8_t> cells);

  host::Frame BuildFrame();

 private:
  Machine& machine_;
  int width_ = 0, height_ = 0, colours_ = 0;
  std::vector<uint8_t> pixels_;
  std::array<uint32_t, 16> palette_{};
  uint64_t serial_ = 1;
  std::vector<uint8_t> picture_text_;
  uint64_t picture_text_serial_ = 0;  // the picture it belongs to
};

}  // namespace pc
