/*
 * Maps a front end's key, chord or typed character to a BIOS word, with 0 for a chord or character
 * that has none. Enter, Esc and Backspace ignore modifiers, and Tab heeds Shift alone.
 */
#include "host/key_words.h"

#include "pc/cp437.h"
#include "pc/pc_keys.h"

namespace host {

uint16_t WordForKey(uint16_t plain, bool shift, bool ctrl, bool alt) {
  switch (plain) {
    case pc::key::kEnter:
    case pc::key::kEsc:
    case pc::key::kBackspace:
      return plain;
    case pc::key::kTab:
      return shift ? 0x0F00 : pc::key::kTab;
    default:
      return pc::ModifiedKeyWord(plain, (shift ? pc::modifier::kShift : 0) |
                                            (ctrl ? pc::modifier::kCtrl : 0) |
                                            (alt ? pc::modifier::kAlt : 0));
  }
}

uint16_t WordForChord(char c, bool ctrl, bool alt) {
  const bool letter = c >= 'a' && c <= 'z';
  const bool digit = c >= '0' && c <= '9';
  // Ctrl+C becomes 'c' - 'a' + 1 = 3. Ctrl and Alt held together give 0.
  if (ctrl && !alt && letter) return pc::AsciiKeyWord(uint8_t(c - 'a' + 1));
  if (alt && !ctrl && (letter || digit || c == '-' || c == '=')) return pc::AltKeyWord(c);
  return 0;
}

uint16_t WordForText(char32_t c) {
  const int byte = pc::UnicodeToCp437(c);
  if (byte < 0) return 0;
  // Bytes from 0x80 up keep scan code 0.
  return byte < 0x80 ? pc::AsciiKeyWord(uint8_t(byte)) : uint16_t(byte);
}

}  // namespace host
