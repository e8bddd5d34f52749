/*
 * Ignores lengths that are zero, negative or not finite; otherwise waits on the machine.
 */
#include "pc/speaker.h"

#include <cmath>

#include "pc/machine.h"

namespace pc {

void Speaker::Sound(double hz, double ticks) {
  if (!(ticks > 0) || !std::isfinite(ticks)) return;
  machine_.WaitUntil(machine_.host().Tone(hz, ticks), host::WaitReason::Tone);
}

}  // namespace pc
