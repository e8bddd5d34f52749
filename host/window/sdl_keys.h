// Keys pressed in the window as BIOS keyboard words, the same words the terminal's keys give.
#pragma once

#include <cstdint>

#include "host/key_words.h"

namespace host {

// A key that is not typed text (Enter, Esc, the function and cursor keys, Ctrl and Alt with
// a key), from its SDL key code and modifiers; 0 for keys that come as text or not at all.
uint16_t WordForSdlKey(int32_t sdl_keycode, uint16_t sdl_modifiers);

}  // namespace host
