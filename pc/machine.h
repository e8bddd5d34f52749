// The virtual PC: one configured machine with its memory, ports, interrupt vectors, clock
// tick, keyboard, video BIOS, speaker and DOS. It answers the services the system calls the
// way that machine would have answered, and meets the real world only through a host.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "host/host.h"
#include "pc/adapter.h"
#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/speaker.h"
#include "pc/timer.h"
#include "pc/video.h"

namespace pc {

// The registers an interrupt service reads and answers in.
struct Regs {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, bp = 0, ds = 0, es = 0;
  bool carry = false;

  uint8_t al() const { return uint8_t(ax); }
  uint8_t ah() const { return uint8_t(ax >> 8); }
  uint8_t bl() const { return uint8_t(bx); }
  uint8_t bh() const { return uint8_t(bx >> 8); }
  uint8_t cl() const { return uint8_t(cx); }
  uint8_t ch() const { return uint8_t(cx >> 8); }
  uint8_t dl() const { return uint8_t(dx); }
  uint8_t dh() const { return uint8_t(dx >> 8); }
  void set_al(uint8_t v) { ax = uint16_t((ax & 0xFF00) | v); }
  void set_ah(uint8_t v) { ax = uint16_t((ax & 0x00FF) | (v << 8)); }
  void set_bl(uint8_t v) { bx = uint16_t((bx & 0xFF00) | v); }
  void set_bh(uint8_t v) { bx = uint16_t((bx & 0x00FF) | (v << 8)); }
  void set_cl(uint8_t v) { cx = uint16_t((cx & 0xFF00) | v); }
  void set_ch(uint8_t v) { cx = uint16_t((cx & 0x00FF) | (v << 8)); }
  void set_dl(uint8_t v) { dx = uint16_t((dx & 0xFF00) | v); }
  void set_dh(uint8_t v) { dx = uint16_t((dx & 0x00FF) | (v << 8)); }
};

// An interrupt handler. Handlers are plain functions of the program; one that replaced
// another keeps the old one to hand the interrupt on.
using InterruptHandler = std::function<void(Regs&)>;

// Thrown to end the running program with an exit code (DOS terminate).
struct ProgramEnd {
  int code;
};

// Thrown at a waiting point when a signal asks the program to end.
struct SignalEnd {
  int signal;
};

class Machine {
 public:
  Machine(host::Host& host, AdapterKind adapter);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  host::Host& host() { return host_; }
  // Whether the learner asked for a screen that holds still (host::Host::Steady).
  bool Steady() { return host_.Steady(); }
  const AdapterTraits& adapter() const { return traits_; }

  // --- memory, by segment and offset; absent memory reads FFh and ignores writes ---
  uint8_t Peek(uint16_t segment, uint16_t offset) const;
  void Poke(uint16_t segment, uint16_t offset, uint8_t value);
  uint16_t PeekWord(uint16_t segment, uint16_t offset) const;
  void PokeWord(uint16_t segment, uint16_t offset, uint16_t value);
  bool Mapped(uint32_t linear) const;
  uint8_t* Linear(uint32_t linear) { return &memory_[linear]; }

  // --- I/O ports ---
  uint8_t In(uint16_t port);
  void Out(uint16_t port, uint8_t value);

  // --- interrupts ---
  InterruptHandler GetVector(uint8_t number) const;
  void SetVector(uint8_t number, InterruptHandler handler);
  void Interrupt(uint8_t number, Regs& regs);  // a software interrupt: 10h, 16h, 1Ch, 24h
  void DisableInterrupts() { interrupts_enabled_ = false; }
  void EnableInterrupts() { interrupts_enabled_ = true; }
  bool interrupts_enabled() const { return interrupts_enabled_; }

  // --- the tick handlers' promises ---
  // Said by a handler of interrupt 1Ch as it runs: it will write nothing in the next
  // `ticks` ticks. A waiting program then sleeps through them. A handler that says nothing
  // may write at every tick; the promise of a chain of handlers is the least of theirs.
  void QuietForTicks(uint32_t ticks);
  // Said by whatever reads the time: the program acts on it, so it wakes at every tick.
  void TimeWasRead() {
    if (!in_tick_) time_read_ = true;
  }

  // --- waiting points ---
  // Runs the clock ticks that fell due, one by one, as each would have run on time (cheap;
  // every waiting point does it).
  void RunDueTicks();
  // Shows the screen, then waits for input or the next tick that can change what is seen or
  // read (a key poll that read no time sleeps through the ticks its handlers promised to
  // keep quiet); an empty poll's idle.
  void Idle(host::WaitReason reason);
  // Waits until the host clock reads `until`, running ticks as they fall due.
  void WaitUntil(uint64_t until, host::WaitReason reason);
  // Sends the current screen to the host.
  void Present();

  Video& video() { return video_; }
  Keyboard& keyboard() { return keyboard_; }
  Timer& timer() { return timer_; }
  Dos& dos() { return dos_; }
  Speaker& speaker() { return speaker_; }

 private:
  void ResetBiosDataArea();
  uint8_t ReadColourStatus();
  uint8_t ReadMonoStatus();

  host::Host& host_;
  const AdapterTraits& traits_;
  std::vector<uint8_t> memory_;
  InterruptHandler vectors_[256];
  bool interrupts_enabled_ = true;
  bool in_tick_ = false;
  // The handlers' promise after the last tick: ticks that will write nothing, and whether
  // every handler in the chain promised (see QuietForTicks).
  uint64_t quiet_ticks_ = 0;
  bool promised_ = false;
  bool time_read_ = false;
  uint64_t last_present_ = 0;
  friend struct TickHandlerPromise;
  static constexpr uint32_t kReadsPerTickCheck = 64;
  uint32_t port_reads_ = 0;
  uint32_t colour_status_reads_ = 0;
  uint32_t mono_status_reads_ = 0;
  uint8_t hercules_config_ = 0;

  Video video_;
  Keyboard keyboard_;
  Timer timer_;
  Dos dos_;
  Speaker speaker_;
};

// The machine the running program uses.
Machine& Pc();
void SetCurrentMachine(Machine* machine);
bool HasCurrentMachine();

// Byte offsets in the BIOS data area (segment 0040h).
namespace bda {
constexpr uint16_t kSegment = 0x0040;
constexpr uint16_t kEquipment = 0x10;
constexpr uint16_t kKeyHead = 0x1A, kKeyTail = 0x1C, kKeyBufferStart = 0x1E, kKeyBufferEnd = 0x3E;
constexpr uint16_t kVideoMode = 0x49, kColumns = 0x4A, kPageSize = 0x4C, kPageOffset = 0x4E;
constexpr uint16_t kCursorPos = 0x50, kCursorShape = 0x60, kActivePage = 0x62, kCrtPort = 0x63;
constexpr uint16_t kTickCount = 0x6C, kMidnight = 0x70;
constexpr uint16_t kKeyBufferStartPtr = 0x80, kKeyBufferEndPtr = 0x82;
constexpr uint16_t kRows = 0x84;
}  // namespace bda

}  // namespace pc
