#include "pc/speaker.h"

#include <cmath>

#include "pc/machine.h"

namespace pc {

void Speaker::Sound(double hz, double ticks) {
  if (!(ticks > 0) || !std::isfinite(ticks)) return;
  host::Host& host = machine_.host();
  const uint64_t end = host.NowMicros() + uint64_t(std::llround(ticks / 18.2 * 1e6));
  host.Tone(hz, ticks);
  machine_.WaitUntil(end, host::WaitReason::Tone);
}

}  // namespace pc
