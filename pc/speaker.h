// The PC speaker: a square wave of a frequency for a number of clock ticks.
#pragma once

namespace pc {

class Machine;

class Speaker {
 public:
  explicit Speaker(Machine& machine) : machine_(machine) {}

  // Sounds `hz` for `ticks` ticks of 1/18.2 s and returns when the tone has ended; the clock
  // keeps ticking meanwhile.
  void Sound(double hz, double ticks);

 private:
  Machine& machine_;
};

}  // namespace pc
