#include <cstdio>

#include "console/console.h"
#include "console/state.h"
#include "pc/machine.h"

namespace console {

void Sound(double hz, double ticks) {
  if (hz < 37 || hz > 32767 || ticks < 0 || ticks > 65535) throw RuntimeError{5};
  pc::Pc().speaker().Sound(hz, ticks);
}

float Timer() {
  pc::Machine& m = pc::Pc();
  m.RunDueTicks();
  // The time of day changes only with the clock tick: a second read in the same tick is a
  // program waiting for the time to pass, so let it wait for the next tick.
  if (m.timer().TickCount() == state().last_clock_read) m.Idle(host::WaitReason::Clock);
  state().last_clock_read = m.timer().TickCount();
  int hours, minutes, seconds, hundredths;
  m.dos().GetTime(hours, minutes, seconds, hundredths);
  return float(hours * 3600 + minutes * 60 + seconds) + float(hundredths) / 100.0f;
}

std::string DateText() {
  int year, month, day, weekday;
  pc::Pc().dos().GetDate(year, month, day, weekday);
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", month % 100, day % 100, year % 10000);
  return text;
}

void EmptyCount(int limit) {
  // Each step stores to a volatile, which the compiler must keep, so the count stays.
  static volatile int counter;
  for (int i = 1; i <= limit; ++i) counter = i;
  (void)counter;
  pc::Pc().RunDueTicks();
}

}  // namespace console
