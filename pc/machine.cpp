#include "pc/machine.h"

#include <algorithm>

namespace pc {

namespace {

Machine* g_current = nullptr;

constexpr uint32_t kMemorySize = 0x100000;
constexpr uint32_t kMonoBase = 0xB0000;
constexpr uint32_t kColourBase = 0xB8000;

// Clears the flag when a tick handler leaves, however it leaves.
struct TickGuard {
  bool& flag;
  explicit TickGuard(bool& f) : flag(f) { flag = true; }
  ~TickGuard() { flag = false; }
};

}  // namespace

// A handler of interrupt 1Ch as the machine keeps it: it notes whether the handler made a
// promise when it ran (a handler it chains to is kept so too, and answers for itself).
struct TickHandlerPromise {
  Machine* machine;
  InterruptHandler handler;
  void operator()(Regs& regs) const {
    const bool outer = machine->promised_;
    machine->promised_ = false;
    handler(regs);
    if (!machine->promised_) machine->quiet_ticks_ = 0;
    machine->promised_ = outer;
  }
};

void Machine::QuietForTicks(uint32_t ticks) {
  if (!in_tick_) return;
  quiet_ticks_ = std::min<uint64_t>(quiet_ticks_, ticks);
  promised_ = true;
}

Machine& Pc() {
  return *g_current;
}
void SetCurrentMachine(Machine* machine) {
  g_current = machine;
}
bool HasCurrentMachine() {
  return g_current != nullptr;
}

Machine::Machine(host::Host& host, AdapterKind adapter)
    : host_(host),
      traits_(TraitsOf(adapter)),
      memory_(kMemorySize, 0),
      video_(*this),
      keyboard_(*this),
      timer_(*this),
      dos_(*this),
      speaker_(*this) {
  vectors_[0x1C] = [](Regs&) {};                                // the BIOS's own: nothing
  vectors_[0x24] = [](Regs& r) { r.set_al(critical::kFail); };  // DOS's own, answering fail
  ResetBiosDataArea();
  video_.Reset();
  timer_.Reset();
  dos_.Reset();
}

Machine::~Machine() {
  if (g_current == this) g_current = nullptr;
}

void Machine::ResetBiosDataArea() {
  // Equipment word: a diskette drive and the initial video mode (80 x 25 colour or mono).
  PokeWord(bda::kSegment, bda::kEquipment, traits_.colour_display ? 0x0021 : 0x0031);
  PokeWord(bda::kSegment, bda::kCrtPort, traits_.colour_display ? 0x03D4 : 0x03B4);
  keyboard_.Reset();
  Poke(0x0000, 0x0500, 0);  // print-screen status: idle
}

bool Machine::Mapped(uint32_t linear) const {
  if (linear < 0xA0000) return true;
  // A Hercules card shows its upper 32 KB only once port 3BFh allows it ("full" mode).
  const uint32_t mono =
      traits_.hercules && !(hercules_config_ & 0x02) ? 0x8000 : traits_.mono_memory;
  if (linear >= kMonoBase && linear < kMonoBase + mono) return true;
  return linear >= kColourBase && linear < kColourBase + traits_.colour_memory;
}

uint8_t Machine::Peek(uint16_t segment, uint16_t offset) const {
  const uint32_t linear = ((uint32_t(segment) << 4) + offset) & (kMemorySize - 1);
  return Mapped(linear) ? memory_[linear] : 0xFF;
}

void Machine::Poke(uint16_t segment, uint16_t offset, uint8_t value) {
  const uint32_t linear = ((uint32_t(segment) << 4) + offset) & (kMemorySize - 1);
  if (Mapped(linear)) memory_[linear] = value;
}

uint16_t Machine::PeekWord(uint16_t segment, uint16_t offset) const {
  return uint16_t(Peek(segment, offset) | Peek(segment, uint16_t(offset + 1)) << 8);
}

void Machine::PokeWord(uint16_t segment, uint16_t offset, uint16_t value) {
  Poke(segment, offset, uint8_t(value));
  Poke(segment, uint16_t(offset + 1), uint8_t(value >> 8));
}

uint8_t Machine::ReadColourStatus() {
  // Bit 0: horizontal retrace, bit 3: vertical retrace; both keep changing.
  const uint32_t n = ++colour_status_reads_;
  return uint8_t(0xF0 | (n & 1) | ((n >> 4) & 1) << 3);
}

uint8_t Machine::ReadMonoStatus() {
  // Bit 0 and bit 3 change on every monochrome card; bit 7, the vertical sync, only on a
  // Hercules card.
  const uint32_t n = ++mono_status_reads_;
  uint8_t value = uint8_t(0x70 | (n & 1) | ((n >> 2) & 1) << 3);
  if (traits_.hercules && ((n >> 3) & 1)) value |= 0x80;
  return value;
}

uint8_t Machine::In(uint16_t port) {
  // Status ports are read in retrace waits, a waiting point: every 64th read runs the ticks
  // that are due (reads come a few microseconds apart, ticks 55 ms; the clock read at every
  // one made the adapter probe's 16,384 reads cost the page milliseconds).
  if (++port_reads_ % kReadsPerTickCheck == 0) RunDueTicks();
  switch (port) {
    case 0x3DA:
      return traits_.colour_ports ? ReadColourStatus() : 0xFF;
    case 0x3BA:
      return traits_.mono_ports ? ReadMonoStatus() : 0xFF;
    case 0x3BF:
      return traits_.hercules ? hercules_config_ : 0xFF;
    default:
      return 0xFF;
  }
}

void Machine::Out(uint16_t port, uint8_t value) {
  if (port == 0x3BF && traits_.hercules) hercules_config_ = value;
}

InterruptHandler Machine::GetVector(uint8_t number) const {
  return vectors_[number];
}

void Machine::SetVector(uint8_t number, InterruptHandler handler) {
  if (number == 0x1C) {
    quiet_ticks_ = 0;  // a new handler: the next tick runs, and it tells what it promises
    if (handler && handler.target<TickHandlerPromise>() == nullptr) {
      handler = TickHandlerPromise{this, std::move(handler)};
    }
  }
  vectors_[number] = std::move(handler);
}

void Machine::Interrupt(uint8_t number, Regs& regs) {
  switch (number) {
    case 0x10:
      video_.Service(regs);
      break;
    case 0x16:
      keyboard_.Service(regs);
      break;
    default:
      if (vectors_[number]) {
        InterruptHandler handler = vectors_[number];
        handler(regs);
      }
      break;
  }
}

void Machine::RunDueTicks() {
  if (in_tick_ || !interrupts_enabled_) return;
  uint64_t due = timer_.Due();
  if (due == 0) return;
  TickGuard guard(in_tick_);
  while (due-- > 0) {
    timer_.CountTick();
    Regs regs;
    InterruptHandler handler = vectors_[0x1C];
    quiet_ticks_ = UINT64_MAX;  // no handler: nothing is written at any tick
    if (handler) handler(regs);
  }
}

void Machine::Present() {
  last_present_ = host_.NowMicros();
  host_.Present(video_.BuildFrame());
}

void Machine::Idle(host::WaitReason reason) {
  RunDueTicks();
  if (int signal = host_.PendingSignal()) throw SignalEnd{signal};
  // While keys stream in faster than the program takes them (a paste), the screen is shown
  // at most every 10 ms, not at every poll; the last of them is shown when they stop.
  constexpr uint64_t kStreamFrameMicros = 10'000;
  if (keyboard_.Held().empty() || host_.NowMicros() >= last_present_ + kStreamFrameMicros) {
    Present();
  }
  // Until the next tick that can change what is seen or read, unless a key comes first: the
  // next one where the program reads the time or a handler has not promised to keep quiet.
  const uint64_t quiet = reason == host::WaitReason::KeyPoll && !time_read_
                             ? std::min<uint64_t>(quiet_ticks_, kTicksPerDay)
                             : 0;
  time_read_ = false;
  const uint64_t now = host_.NowMicros();
  host_.WaitUntil(std::max(timer_.TickAt(timer_.TicksRun() + 1 + quiet), now + 1000), reason);
  keyboard_.PumpHost();
  RunDueTicks();
}

void Machine::WaitUntil(uint64_t until, host::WaitReason reason) {
  for (;;) {
    RunDueTicks();
    if (int signal = host_.PendingSignal()) throw SignalEnd{signal};
    if (host_.NowMicros() >= until) return;
    Present();
    host_.WaitUntil(std::min(until, timer_.NextTickAt()), reason);
    keyboard_.PumpHost();
  }
}

}  // namespace pc
