// The BIOS keyboard: the 16-word ring buffer at 0040h:001Eh with its head and tail pointers,
// filled from the host's keys and read by interrupt 16h. Keys that come faster than the
// program reads them are held before the buffer, as a keyboard controller holds them, and
// enter it as it drains: none is lost unless thousands are waiting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace pc {

class Machine;
struct Regs;

class Keyboard {
 public:
  explicit Keyboard(Machine& machine) : machine_(machine) {}

  static constexpr size_t kHeldKeys = 4096;

  void Reset();
  // Stores a key as the keyboard interrupt does; false (key dropped) when the buffer is full.
  bool Push(uint16_t word);
  // A key from the keyboard: into the buffer, or held until the buffer has room.
  void Arrive(uint16_t word);
  std::optional<uint16_t> Peek() const;
  std::optional<uint16_t> Pop();
  int Count() const;
  std::vector<uint16_t> Waiting() const;  // the keys in the buffer, oldest first
  const std::deque<uint16_t>& Held() const { return held_; }  // the keys behind them
  // Takes the keys the host has decoded, and moves what fits into the buffer.
  void PumpHost();

  void Service(Regs& regs);  // interrupt 16h, functions 00h and 01h

 private:
  uint16_t Next(uint16_t pointer) const;
  Machine& machine_;
  void Drain();
  std::vector<uint16_t> incoming_;
  std::deque<uint16_t> held_;
};

}  // namespace pc
