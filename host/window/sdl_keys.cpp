/*
 * Turns an SDL key code and its modifier bits into a BIOS keyboard word. PlainWord is asked first,
 * and a word it finds goes on to WordForKey with Shift, Ctrl and Alt; a letter, digit, minus or
 * equals key goes to WordForChord instead, and other keys give 0. Characters typed as text do not
 * pass through here.
 */
#include "host/window/sdl_keys.h"

#include <SDL_keyboard.h>

#include "host/key_words.h"
#include "pc/pc_keys.h"

namespace host {

namespace {

// The word of a key that is not text, as it is without modifiers; 0 for any other key.
uint16_t PlainWord(int32_t sym) {
  if (sym >= SDLK_F1 && sym <= SDLK_F12) return pc::key::F(int(sym - SDLK_F1) + 1);
  switch (sym) {
    case SDLK_UP:
      return pc::key::kUp;
    case SDLK_DOWN:
      return pc::key::kDown;
    case SDLK_LEFT:
      return pc::key::kLeft;
    case SDLK_RIGHT:
      return pc::key::kRight;
    case SDLK_HOME:
      return pc::key::kHome;
    case SDLK_END:
      return pc::key::kEnd;
    case SDLK_PAGEUP:
      return pc::key::kPgUp;
    case SDLK_PAGEDOWN:
      return pc::key::kPgDn;
    case SDLK_INSERT:
      return pc::key::kIns;
    case SDLK_DELETE:
      return pc::key::kDel;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return pc::key::kEnter;
    case SDLK_ESCAPE:
      return pc::key::kEsc;
    case SDLK_BACKSPACE:
      return pc::key::kBackspace;
    case SDLK_TAB:
      return pc::key::kTab;
    default:
      return 0;
  }
}

}  // namespace

uint16_t WordForSdlKey(int32_t sym, uint16_t mod) {
  const bool ctrl = (mod & KMOD_CTRL) != 0, alt = (mod & KMOD_ALT) != 0;
  const bool shift = (mod & KMOD_SHIFT) != 0;
  if (const uint16_t plain = PlainWord(sym)) return WordForKey(plain, shift, ctrl, alt);
  const bool chord_key = (sym >= SDLK_a && sym <= SDLK_z) || (sym >= SDLK_0 && sym <= SDLK_9) ||
                         sym == SDLK_MINUS || sym == SDLK_EQUALS;
  // SDL's codes for these keys are their unshifted ASCII characters, so the cast keeps the value:
  // Ctrl+A comes as SDLK_a and is passed on as 'a'.
  return chord_key ? WordForChord(char(sym), ctrl, alt) : 0;
}

}  // namespace host
