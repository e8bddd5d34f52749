/*
 * Makes head and tail equal, with interrupts off so no keystroke lands between the writes.
 */
#include "routines/keyboard.h"

#include "pc/machine.h"

void FlushKeyboard() {
  pc::Machine& m = pc::Pc();
  m.DisableInterrupts();
  m.PokeWord(pc::bda::kSegment, pc::bda::kKeyHead, pc::bda::kKeyBufferStart);
  m.PokeWord(pc::bda::kSegment, pc::bda::kKeyTail, pc::bda::kKeyBufferStart);
  m.EnableInterrupts();
}
