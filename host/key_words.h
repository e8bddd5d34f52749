// The BIOS words of keys as every front end names them once it has found which key it is:
// the front ends differ only in how they name a key (an SDL key code, a browser's key name).
#pragma once

#include <cstdint>

namespace host {

// A key that is not typed text, by its plain word (pc::key::kEnter, kEsc, kBackspace, kTab,
// the function and cursor keys), held with Shift, Ctrl and Alt.
uint16_t WordForKey(uint16_t plain, bool shift, bool ctrl, bool alt);
// A letter, digit, "-" or "=" key (`c` as it is unshifted) held with Ctrl or Alt: Ctrl with
// a letter, Alt with any of them; 0 for any other case.
uint16_t WordForChord(char c, bool ctrl, bool alt);
// A typed character; 0 when code page 437 has no glyph for it.
uint16_t WordForText(char32_t c);

}  // namespace host
