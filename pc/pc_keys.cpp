/*
 * Turns typed characters and function or cursor keys into 16-bit words, scan code in the high byte
 * and ASCII in the low one. Characters and Alt+letters find their scan code in one key table;
 * modified function and cursor keys go by arithmetic or a second table. Nothing here keeps state,
 * so calls may come in any order.
 */
#include "pc/pc_keys.h"

#include <cctype>
#include <cstring>

namespace pc {

namespace {

// Scan codes of the main block, by the unshifted and the shifted character of each key.
struct KeyCap {
  uint8_t scan;
  char plain, shifted;
};
constexpr KeyCap kKeyCaps[] = {
    {0x02, '1', '!'}, {0x03, '2', '@'},  {0x04, '3', '#'}, {0x05, '4', '$'}, {0x06, '5', '%'},
    {0x07, '6', '^'}, {0x08, '7', '&'},  {0x09, '8', '*'}, {0x0A, '9', '('}, {0x0B, '0', ')'},
    {0x0C, '-', '_'}, {0x0D, '=', '+'},  {0x10, 'q', 'Q'}, {0x11, 'w', 'W'}, {0x12, 'e', 'E'},
    {0x13, 'r', 'R'}, {0x14, 't', 'T'},  {0x15, 'y', 'Y'}, {0x16, 'u', 'U'}, {0x17, 'i', 'I'},
    {0x18, 'o', 'O'}, {0x19, 'p', 'P'},  {0x1A, '[', '{'}, {0x1B, ']', '}'}, {0x1E, 'a', 'A'},
    {0x1F, 's', 'S'}, {0x20, 'd', 'D'},  {0x21, 'f', 'F'}, {0x22, 'g', 'G'}, {0x23, 'h', 'H'},
    {0x24, 'j', 'J'}, {0x25, 'k', 'K'},  {0x26, 'l', 'L'}, {0x27, ';', ':'}, {0x28, '\'', '"'},
    {0x29, '`', '~'}, {0x2B, '\\', '|'}, {0x2C, 'z', 'Z'}, {0x2D, 'x', 'X'}, {0x2E, 'c', 'C'},
    {0x2F, 'v', 'V'}, {0x30, 'b', 'B'},  {0x31, 'n', 'N'}, {0x32, 'm', 'M'}, {0x33, ',', '<'},
    {0x34, '.', '>'}, {0x35, '/', '?'},  {0x39, ' ', ' '},
};

// Matches either character of a key, so 'a' and 'A' both give 1Eh; 0 can mean "no key" because no
// entry has that scan code.
uint8_t ScanOf(char c) {
  for (const KeyCap& cap : kKeyCaps) {
    if (cap.plain == c || cap.shifted == c) return cap.scan;
  }
  return 0;
}

}  // namespace

uint16_t AsciiKeyWord(uint8_t ascii) {
  // Must come before the Ctrl+letter range, which also covers 08h, 09h, 0Ah and 0Dh: Enter would
  // otherwise become Ctrl+M, 320Dh.
  switch (ascii) {
    case 0x0D:
      return key::kEnter;
    case 0x1B:
      return key::kEsc;
    case 0x08:
      return key::kBackspace;
    case 0x09:
      return key::kTab;
    case 0x0A:
      return 0x1C0A;  // Ctrl+Enter
    default:
      break;
  }
  // Code 03h maps to 'c', scan code 2Eh, and gives 2E03h.
  if (ascii >= 0x01 && ascii <= 0x1A) return uint16_t(ScanOf(char('a' + ascii - 1)) << 8 | ascii);
  // A character without a key cap, such as 7Fh, keeps its ASCII with scan code 0.
  if (ascii < 0x80) return uint16_t(ScanOf(char(ascii)) << 8 | ascii);
  return ascii;
}

uint16_t AltKeyWord(char c) {
  // The cast matters where char is signed: tolower is undefined for negative values other than
  // EOF.
  c = char(std::tolower(static_cast<unsigned char>(c)));
  if (c >= '1' && c <= '9') return uint16_t((0x78 + c - '1') << 8);
  if (c == '0') return 0x8100;
  if (c == '-') return 0x8200;
  if (c == '=') return 0x8300;
  if (c >= 'a' && c <= 'z') return uint16_t(ScanOf(c) << 8);
  return 0;
}

namespace {

// Scan codes of the function and cursor keys with Shift, Ctrl and Alt (0: no such key).
struct ModifiedScans {
  uint8_t plain, shift, ctrl, alt;
};
constexpr ModifiedScans kModifiedScans[] = {
    {0x85, 0x87, 0x89, 0x8B},  // F11
    {0x86, 0x88, 0x8A, 0x8C},  // F12
    {0x48, 0x48, 0x8D, 0x98},  // Up
    {0x50, 0x50, 0x91, 0xA0},  // Down
    {0x4B, 0x4B, 0x73, 0x9B},  // Left
    {0x4D, 0x4D, 0x74, 0x9D},  // Right
    {0x47, 0x47, 0x77, 0x97},  // Home
    {0x4F, 0x4F, 0x75, 0x9F},  // End
    {0x49, 0x49, 0x84, 0x99},  // PgUp
    {0x51, 0x51, 0x76, 0xA1},  // PgDn
    {0x52, 0x52, 0x92, 0xA2},  // Ins
    {0x53, 0x53, 0x93, 0xA3},  // Del
};

}  // namespace

uint16_t ModifiedKeyWord(uint16_t plain, unsigned modifiers) {
  const bool alt = modifiers & (modifier::kAlt | modifier::kMeta);
  const bool ctrl = modifiers & modifier::kCtrl, shift = modifiers & modifier::kShift;
  if (!alt && !ctrl && !shift) return plain;
  const int scan = plain >> 8;
  // Shift+F3: scan code 3Dh gives 54h + 2, so the word is 5600h.
  if (scan >= 0x3B && scan <= 0x44) {  // F1 to F10: Shift 84-93, Ctrl 94-103, Alt 104-113
    const int base = alt ? 0x68 : ctrl ? 0x5E : 0x54;
    return uint16_t((base + scan - 0x3B) << 8);
  }
  // Only the scan code is compared, and the result's ASCII byte is 0; keys in neither range nor
  // table, such as Enter, fall through to 0.
  for (const ModifiedScans& m : kModifiedScans) {
    if (m.plain == scan) return uint16_t((alt ? m.alt : ctrl ? m.ctrl : m.shift) << 8);
  }
  return 0;
}

}  // namespace pc
