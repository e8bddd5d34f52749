/*
 * Builds BIOS words from a table of US key caps: AsciiKeyWord pairs a character with the scan code
 * of the key that types it, and AltKeyWord gives the scan code with a zero low byte.
 */
#include "host/pc_keys.h"

#include <cctype>
#include <cstring>

namespace host {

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

// Both characters of a cap lead to the same scan code; 0 means that no key in the table types it.
uint8_t ScanOf(char c) {
  for (const KeyCap& cap : kKeyCaps) {
    if (cap.plain == c || cap.shifted == c) return cap.scan;
  }
  return 0;
}

}  // namespace

uint16_t AsciiKeyWord(uint8_t ascii) {
  // These come before the Ctrl+letter range because 0x08, 0x09, 0x0A and 0x0D lie inside it and
  // would otherwise become Ctrl+H, I, J and M.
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
  // For Ctrl+C, 3 maps back to 'c' with scan code 0x2E, giving 0x2E03.
  if (ascii >= 0x01 && ascii <= 0x1A) return uint16_t(ScanOf(char('a' + ascii - 1)) << 8 | ascii);
  if (ascii < 0x80) return uint16_t(ScanOf(char(ascii)) << 8 | ascii);
  return ascii;
}

uint16_t AltKeyWord(char c) {
  c = char(std::tolower(static_cast<unsigned char>(c)));
  // Alt+digit has scan codes of its own, not those in the table: '5' gives 0x7C00.
  if (c >= '1' && c <= '9') return uint16_t((0x78 + c - '1') << 8);
  if (c == '0') return 0x8100;
  if (c >= 'a' && c <= 'z') return uint16_t(ScanOf(c) << 8);
  return 0;
}

}  // namespace host
