// The 8253 timer's channel 0: 1193182 / 65536 ticks a second of the host's clock. Each tick
// counts the BIOS time of day at 0040h:006Ch and raises interrupt 1Ch.
#pragma once

#include <cstdint>

namespace pc {

class Machine;

constexpr uint32_t kTicksPerDay = 0x1800B0;

class Timer {
 public:
  explicit Timer(Machine& machine) : machine_(machine) {}

  // Starts counting from the host's wall-clock time.
  void Reset();
  // Ticks that fell due by the host clock and have not yet run.
  uint64_t Due() const;
  // Host time in microseconds at which the next tick falls due, or tick `n` (counted from
  // the reset) does.
  uint64_t NextTickAt() const { return TickAt(ticks_run_ + 1); }
  uint64_t TickAt(uint64_t n) const;
  uint64_t TicksRun() const { return ticks_run_; }
  // Counts one tick in the BIOS data area (the interrupt 1Ch call is the machine's).
  void CountTick();

  uint32_t TickCount() const;  // BIOS ticks since midnight
  // Time of day from the tick count, as DOS gives it.
  void TimeOfDay(int& hours, int& minutes, int& seconds, int& hundredths) const;
  // Sets the tick count to a time of day (tests move the clock near midnight this way).
  void SetTimeOfDay(int hours, int minutes, int seconds, int hundredths);

 private:
  Machine& machine_;
  uint64_t start_micros_ = 0;
  uint64_t ticks_run_ = 0;
};

}  // namespace pc
