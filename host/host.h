// The narrow interface between the virtual PC and the real machine beneath it: a clock, the
// keys, the screen, the speaker and the hand-over to another program. The terminal front end
// and the headless test host fill it in; the virtual PC never talks to the platform directly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// Local wall-clock date and time at the moment the host's clock read 0.
struct WallTime {
  int year = 1990, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};

// What the screen shows: the active text page (80 x 25 character and attribute bytes) or
// the graphics frame buffer (one palette index per pixel).
struct Frame {
  const uint8_t* text = nullptr;  // 4000 bytes: character, attribute, row by row
  int cursor_row = 1, cursor_col = 1;
  bool cursor_visible = true;
  bool monochrome = false;  // attributes follow the monochrome display's rules
  bool graphics = false;
  int width = 0, height = 0;
  const uint8_t* pixels = nullptr;    // width * height palette indexes
  const uint32_t* palette = nullptr;  // 16 entries, 0xRRGGBB
  uint64_t graphics_serial = 0;       // changes whenever the picture changes
  // The picture as text, where there is a rendition of it: 4000 bytes as `text`, but with
  // bit 7 of an attribute a bright background (no blinking); null where there is none.
  const uint8_t* picture_text = nullptr;
};

// Thrown by Exec where the host runs the next program itself, in the same process (the web
// page): the running program unwinds, and the one at `path` starts in its place.
struct Replaced {
  std::string path;
};

// Why the program is waiting: the headless host moves its clock and feeds its script by it.
enum class WaitReason { KeyPoll, Clock, Tone };

class Host {
 public:
  virtual ~Host() = default;

  // Microseconds since the host started; never goes back.
  virtual uint64_t NowMicros() = 0;
  virtual WallTime StartTime() = 0;

  // Waits until the clock reaches `until` or input arrives, whichever is first.
  virtual void WaitUntil(uint64_t until, WaitReason reason) = 0;

  // Hands over the keys decoded since the last call, as BIOS (scan code << 8 | ASCII) words.
  virtual void TakeKeys(std::vector<uint16_t>& keys) = 0;

  // Shows the frame; only what changed since the last call needs to reach the screen.
  virtual void Present(const Frame& frame) = 0;

  // Starts a square-wave tone `ticks` clock ticks (1/18.2 s) long, after the one before it
  // when that has not yet ended; returns the host time at which the caller's wait for it ends.
  virtual uint64_t Tone(double hz, double ticks) = 0;

  // Replaces the running program by the executable at `path`. Returns only on failure,
  // with the errno of the failure (or throws Replaced).
  virtual int Exec(const std::string& path) = 0;

  // The machine can take no more keys for now (`full`): the host keeps what it has, reads no
  // more, and does not end a wait for them, until it is told the machine can again.
  virtual void HoldKeys(bool full) { (void)full; }

  // A pending request from outside to end the program (a signal): 0 when there is none.
  virtual int PendingSignal() { return 0; }

  // The file at `path` must not outlive the program, however it ends (a crash, a signal
  // that cannot wait); "" forgets it. The program removes it itself where it can.
  virtual void RemoveAtEnd(const std::string& path) { (void)path; }

  // Whether the learner asked for a screen that holds still (steady text: TESSIVAR_BLINK=off,
  // the page's control or the system's reduced motion): what moves of itself then does not.
  virtual bool Steady() { return false; }
};

}  // namespace host
