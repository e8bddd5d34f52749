#include "host/web/browser_keys.h"

#include <array>
#include <utility>

#include "host/key_words.h"
#include "pc/cp437.h"
#include "pc/pc_keys.h"

namespace host {

namespace {

// The plain word of a key that is not text, by its key name; 0 for any other key.
uint16_t PlainWord(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, uint16_t>, 14> kNamed{{
      {"Enter", pc::key::kEnter},
      {"Escape", pc::key::kEsc},
      {"Backspace", pc::key::kBackspace},
      {"Tab", pc::key::kTab},
      {"ArrowUp", pc::key::kUp},
      {"ArrowDown", pc::key::kDown},
      {"ArrowLeft", pc::key::kLeft},
      {"ArrowRight", pc::key::kRight},
      {"Home", pc::key::kHome},
      {"End", pc::key::kEnd},
      {"PageUp", pc::key::kPgUp},
      {"PageDown", pc::key::kPgDn},
      {"Insert", pc::key::kIns},
      {"Delete", pc::key::kDel},
  }};
  for (const auto& [key, word] : kNamed) {
    if (key == name) return word;
  }
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
    int n = 0;
    for (char c : name.substr(1)) {
      if (c < '0' || c > '9') return 0;
      n = n * 10 + (c - '0');
    }
    if (n >= 1 && n <= 12 && name[1] != '0') return pc::key::F(n);
  }
  return 0;
}

// The unshifted character of a letter, digit, "-" or "=" key from its place; 0 for others.
char ChordKey(std::string_view code) {
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') {
    return char(code[3] - 'A' + 'a');
  }
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') {
    return code[5];
  }
  if (code == "Minus") return '-';
  if (code == "Equal") return '=';
  return 0;
}

// The character a key types, where its name is exactly one character; 0 for others.
char32_t TypedCharacter(std::string_view key) {
  char32_t c = 0;
  const int length = pc::DecodeUtf8(key, c);
  return length > 0 && size_t(length) == key.size() ? c : 0;
}

}  // namespace

uint16_t WordForBrowserKey(const BrowserKey& k) {
  if (k.meta) return 0;
  if (const uint16_t plain = PlainWord(k.key)) return WordForKey(plain, k.shift, k.ctrl, k.alt);
  const char32_t typed = TypedCharacter(k.key);
  // AltGr comes as Ctrl and Alt together, with the character it types.
  const bool alt_gr = k.ctrl && k.alt && typed >= 0x20;
  if ((k.ctrl || k.alt) && !alt_gr) {
    const char chord = ChordKey(k.code);
    return chord ? WordForChord(chord, k.ctrl, k.alt) : 0;
  }
  return typed >= 0x20 && typed != 0x7F ? WordForText(typed) : 0;
}

}  // namespace host
