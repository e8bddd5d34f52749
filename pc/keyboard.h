// The BIOS keyboard: the 16-word ring buffer at 0040h:001Eh with its head and tail pointers,
// filled from the host's keys and read by interrupt 16h.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace pc {

class Machine;
struct Regs;

class Keyboard {
 public:
  explicit Keyboard(Machine& machine) : machine_(machine) {}

  void Reset();
  // Stores a key as the keyboard interrupt does; false (key dropped) when the buffer is full.
  bool Push(uint16_t word);
  std::optional<uint16_t> Peek() const;
  std::optional<uint16_t> Pop();
  int Count() const;
  std::vector<uint16_t> Waiting() const;  // the keys in the buffer, oldest first
  // Moves the keys the host has decoded into the buffer.
  void PumpHost();

  void Service(Regs& regs);  // interrupt 16h, functions 00h and 01h

 private:
  uint16_t Next(uint16_t pointer) const;
  Machine& machine_;
  std::vector<uint16_t> incoming_;
};

}  // namespace pc
