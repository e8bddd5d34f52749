// BIOS keyboard words (scan code << 8 | ASCII) of a US PC keyboard, shared by every front end.
#pragma once

#include <cstdint>

namespace host {

namespace key {
constexpr uint16_t kEnter = 0x1C0D, kEsc = 0x011B, kBackspace = 0x0E08, kTab = 0x0F09;
constexpr uint16_t kUp = 0x4800, kDown = 0x5000, kLeft = 0x4B00, kRight = 0x4D00;
constexpr uint16_t kHome = 0x4700, kEnd = 0x4F00, kPgUp = 0x4900, kPgDn = 0x5100;
constexpr uint16_t kIns = 0x5200, kDel = 0x5300;
constexpr uint16_t kF11 = 0x8500, kF12 = 0x8600;
// F1 to F10 give scan codes 59 to 68.
constexpr uint16_t F(int n) {
  return n <= 10 ? uint16_t((58 + n) << 8) : n == 11 ? kF11 : kF12;
}
}  // namespace key

// The word of a key that types `ascii` (0x01-0x1A are Ctrl+letters, 0x80-0xFF come with scan
// code 0, as Alt+keypad gives them).
uint16_t AsciiKeyWord(uint8_t ascii);

// Alt with a letter or digit: 0 and the key's scan code; 0 when there is no such key.
uint16_t AltKeyWord(char c);

}  // namespace host
