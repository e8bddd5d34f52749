// BIOS keyboard words (scan code << 8 | ASCII) of a US PC keyboard, shared by every front end.
#pragma once

#include <cstdint>

namespace pc {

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

// Alt with a letter, a digit, "-" or "=": 0 and the key's scan code; 0 when there is none.
uint16_t AltKeyWord(char c);

// Shift, Ctrl and Alt as a set, in the bits xterm gives them (its modifier parameter less 1).
namespace modifier {
constexpr unsigned kShift = 1, kAlt = 2, kCtrl = 4, kMeta = 8;
}

// The word a PC's BIOS gives for a function or cursor key (its plain word: key::F(n), kUp,
// ...) held with `modifiers`: Alt before Ctrl before Shift, as the BIOS tests them. Shift
// leaves the cursor keys as they are; a key the BIOS has no word for with these modifiers
// gives 0.
uint16_t ModifiedKeyWord(uint16_t plain, unsigned modifiers);

}  // namespace pc
