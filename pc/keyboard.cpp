#include "pc/keyboard.h"

#include "pc/machine.h"

namespace pc {

void Keyboard::Reset() {
  machine_.PokeWord(bda::kSegment, bda::kKeyHead, bda::kKeyBufferStart);
  machine_.PokeWord(bda::kSegment, bda::kKeyTail, bda::kKeyBufferStart);
  machine_.PokeWord(bda::kSegment, bda::kKeyBufferStartPtr, bda::kKeyBufferStart);
  machine_.PokeWord(bda::kSegment, bda::kKeyBufferEndPtr, bda::kKeyBufferEnd);
}

uint16_t Keyboard::Next(uint16_t pointer) const {
  pointer = uint16_t(pointer + 2);
  return pointer >= bda::kKeyBufferEnd ? uint16_t(bda::kKeyBufferStart) : pointer;
}

bool Keyboard::Push(uint16_t word) {
  const uint16_t head = machine_.PeekWord(bda::kSegment, bda::kKeyHead);
  const uint16_t tail = machine_.PeekWord(bda::kSegment, bda::kKeyTail);
  // The pointers may hold anything a program wrote there; keep them inside the buffer.
  if (tail < bda::kKeyBufferStart || tail >= bda::kKeyBufferEnd || (tail & 1)) {
    Reset();
    return Push(word);
  }
  const uint16_t next = Next(tail);
  if (next == head) return false;  // full: the BIOS drops the key
  machine_.PokeWord(bda::kSegment, tail, word);
  machine_.PokeWord(bda::kSegment, bda::kKeyTail, next);
  return true;
}

std::optional<uint16_t> Keyboard::Peek() const {
  const uint16_t head = machine_.PeekWord(bda::kSegment, bda::kKeyHead);
  const uint16_t tail = machine_.PeekWord(bda::kSegment, bda::kKeyTail);
  if (head == tail || head < bda::kKeyBufferStart || head >= bda::kKeyBufferEnd || (head & 1)) {
    return std::nullopt;
  }
  return machine_.PeekWord(bda::kSegment, head);
}

std::optional<uint16_t> Keyboard::Pop() {
  std::optional<uint16_t> word = Peek();
  if (word) {
    const uint16_t head = machine_.PeekWord(bda::kSegment, bda::kKeyHead);
    machine_.PokeWord(bda::kSegment, bda::kKeyHead, Next(head));
  }
  return word;
}

int Keyboard::Count() const {
  const int head = machine_.PeekWord(bda::kSegment, bda::kKeyHead);
  const int tail = machine_.PeekWord(bda::kSegment, bda::kKeyTail);
  const int size = bda::kKeyBufferEnd - bda::kKeyBufferStart;
  return ((tail - head + size) % size) / 2;
}

std::vector<uint16_t> Keyboard::Waiting() const {
  std::vector<uint16_t> words;
  uint16_t at = machine_.PeekWord(bda::kSegment, bda::kKeyHead);
  const uint16_t tail = machine_.PeekWord(bda::kSegment, bda::kKeyTail);
  for (int n = 0; at != tail && n < 16; ++n, at = Next(at)) {
    if (at < bda::kKeyBufferStart || at >= bda::kKeyBufferEnd) break;
    words.push_back(machine_.PeekWord(bda::kSegment, at));
  }
  return words;
}

void Keyboard::Arrive(uint16_t word) {
  if (held_.size() < kHeldKeys) held_.push_back(word);
  Drain();
}

void Keyboard::Drain() {
  while (!held_.empty() && Push(held_.front())) held_.pop_front();
}

void Keyboard::PumpHost() {
  // Keys beyond what the queue holds stay with the host (and, behind it, the terminal), so
  // that none is lost however many come at once.
  Drain();
  const bool full = held_.size() >= kHeldKeys;
  machine_.host().HoldKeys(full);
  if (full) return;
  incoming_.clear();
  machine_.host().TakeKeys(incoming_);
  held_.insert(held_.end(), incoming_.begin(), incoming_.end());
  Drain();
}

void Keyboard::Service(Regs& regs) {
  switch (regs.ah()) {
    case 0x00: {  // wait for a key and take it
      std::optional<uint16_t> word;
      while (!(word = Pop())) machine_.Idle(host::WaitReason::KeyPoll);
      Drain();
      regs.ax = *word;
      break;
    }
    case 0x01: {  // is a key waiting? ZF clear (here: carry clear) and AX = the key
      machine_.RunDueTicks();
      PumpHost();
      std::optional<uint16_t> word = Peek();
      regs.carry = !word.has_value();
      if (word) regs.ax = *word;
      break;
    }
    default:
      break;
  }
}

}  // namespace pc
