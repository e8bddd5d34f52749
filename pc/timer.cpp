#include "pc/timer.h"

#include "pc/machine.h"

namespace pc {

namespace {

constexpr uint64_t kPitHz = 1193182;
constexpr uint64_t kDivisor = 65536;

}  // namespace

void Timer::Reset() {
  start_micros_ = machine_.host().NowMicros();
  ticks_run_ = 0;
  const host::WallTime t = machine_.host().StartTime();
  SetTimeOfDay(t.hour, t.minute, t.second, t.hundredths);
}

uint64_t Timer::Due() const {
  const uint64_t now = machine_.host().NowMicros();
  if (now < start_micros_) return 0;
  const unsigned __int128 elapsed = now - start_micros_;
  const uint64_t total = uint64_t(elapsed * kPitHz / (kDivisor * 1000000ULL));
  return total > ticks_run_ ? total - ticks_run_ : 0;
}

uint64_t Timer::TickAt(uint64_t n) const {
  const unsigned __int128 next = n;
  // Round up so that the tick is due at the returned moment.
  const unsigned __int128 micros = (next * kDivisor * 1000000ULL + kPitHz - 1) / kPitHz;
  return start_micros_ + uint64_t(micros);
}

void Timer::CountTick() {
  ++ticks_run_;
  uint32_t count = TickCount() + 1;
  if (count >= kTicksPerDay) {
    count = 0;
    machine_.Poke(bda::kSegment, bda::kMidnight, 1);
  }
  machine_.PokeWord(bda::kSegment, bda::kTickCount, uint16_t(count));
  machine_.PokeWord(bda::kSegment, bda::kTickCount + 2, uint16_t(count >> 16));
}

uint32_t Timer::TickCount() const {
  machine_.TimeWasRead();  // read outside a tick, it is the program acting on the time
  return machine_.PeekWord(bda::kSegment, bda::kTickCount) |
         uint32_t(machine_.PeekWord(bda::kSegment, bda::kTickCount + 2)) << 16;
}

// DOS counts the day as kTicksPerDay ticks, so that its clock reads 24 hours when the BIOS
// count rolls over.
constexpr uint64_t kHundredthsPerDay = 8640000;

void Timer::TimeOfDay(int& hours, int& minutes, int& seconds, int& hundredths) const {
  machine_.TimeWasRead();
  const uint64_t total = uint64_t(TickCount()) * kHundredthsPerDay / kTicksPerDay;
  hundredths = int(total % 100);
  seconds = int(total / 100 % 60);
  minutes = int(total / 6000 % 60);
  hours = int(total / 360000 % 24);
}

void Timer::SetTimeOfDay(int hours, int minutes, int seconds, int hundredths) {
  const uint64_t total = ((uint64_t(hours) * 60 + minutes) * 60 + seconds) * 100 + hundredths;
  // The first tick count whose time of day is not earlier than the time asked for.
  uint64_t count = (total * kTicksPerDay + kHundredthsPerDay - 1) / kHundredthsPerDay;
  if (count >= kTicksPerDay) count = kTicksPerDay - 1;
  machine_.PokeWord(bda::kSegment, bda::kTickCount, uint16_t(count));
  machine_.PokeWord(bda::kSegment, bda::kTickCount + 2, uint16_t(count >> 16));
}

}  // namespace pc
