// A host without a terminal, sound card or real clock, for tests: a virtual clock that moves
// only when the program waits, a script of keys and checks, and records of what the program
// showed and played. Whole programs run on it deterministically and in milliseconds.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/host.h"

namespace host {

// One recorded text screen: the 80 x 25 cells and the cursor.
struct Screen {
  std::array<uint8_t, 4000> cells{};
  int cursor_row = 1, cursor_col = 1;
  bool cursor_visible = true;
  bool graphics = false;
  uint64_t at_micros = 0;

  uint8_t Char(int row, int col) const { return cells[((row - 1) * 80 + col - 1) * 2]; }
  uint8_t Attr(int row, int col) const { return cells[((row - 1) * 80 + col - 1) * 2 + 1]; }
  // The characters of `length` cells from (row, col), as CP437 bytes.
  std::string Text(int row, int col, int length) const;
  std::string Row(int row) const { return Text(row, 1, 80); }
  bool Contains(const std::string& text) const;
  // True when `length` cells from (row, col) all carry `attr`.
  bool AttrRun(int row, int col, int length, uint8_t attr) const;
  // The whole screen as 25 lines, for failure messages.
  std::string Dump() const;
};

struct ToneRecord {
  double hz;
  double ticks;  // length in clock ticks of 1/18.2 s
  uint64_t at_micros;
};

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  std::array<uint32_t, 16> palette{};
  uint64_t at_micros = 0;
  std::vector<uint8_t> text;  // the picture's text rendition (4000 bytes), if it has one
};

// Ends a headless run from inside the program's waiting points.
struct HeadlessEnd {
  enum Kind { ScriptEnded, Stopped, Timeout } kind;
  std::string message;
};

// A request of the program to be replaced by another (the virtual PC's exec).
struct HeadlessExec {
  std::string path;
};

class HeadlessHost : public Host {
 public:
  explicit HeadlessHost(WallTime start = WallTime{1994, 3, 15, 10, 30, 0, 0});

  // --- the script, run in order at the program's waiting points ---
  HeadlessHost& Key(uint16_t word);          // one key, given when the program polls for one
  HeadlessHost& Type(const std::string& s);  // ordinary keys, one per poll
  HeadlessHost& Enter() { return Key(0x1C0D); }
  HeadlessHost& Esc() { return Key(0x011B); }
  HeadlessHost& F10() { return Key(0x4400); }
  HeadlessHost& TypeAhead(const std::vector<uint16_t>& words);  // all at once, unasked
  HeadlessHost& WaitFor(const std::string& text);               // until the screen shows it
  HeadlessHost& Snapshot(const std::string& name);
  HeadlessHost& Idle(double seconds);  // lets virtual time pass before the next step
  HeadlessHost& Call(std::function<void()> action);
  HeadlessHost& Stop();  // ends the run here

  // --- records ---
  const Screen& screen() const { return screen_; }
  const Screen& snapshot(const std::string& name) const;
  bool has_snapshot(const std::string& name) const { return snapshots_.count(name) != 0; }
  const std::vector<ToneRecord>& tones() const { return tones_; }
  const std::vector<Picture>& pictures() const { return pictures_; }
  std::vector<std::string> exec_paths;
  void ClearTones() { tones_.clear(); }
  uint64_t waits() const { return waits_; }  // how often the program has waited

  // Every wait ends this much later than asked, as on a machine that wakes late (for tests
  // of catching up); a script step still comes on time.
  uint64_t late_micros = 0;

  // The learner's steady look (Host::Steady).
  bool steady = false;

  // Virtual seconds without script progress after which a run is ended as hung.
  double hang_limit_seconds = 1800;

  // --- Host ---
  uint64_t NowMicros() override { return now_; }
  WallTime StartTime() override { return start_; }
  void WaitUntil(uint64_t until, WaitReason reason) override;
  void TakeKeys(std::vector<uint16_t>& keys) override;
  void Present(const Frame& frame) override;
  uint64_t Tone(double hz, double ticks) override;
  bool Steady() override { return steady; }
  int Exec(const std::string& path) override;

  bool script_done() const { return script_.empty(); }

 private:
  struct Step {
    enum Kind { Key, TypeAhead, WaitFor, Snapshot, Idle, Call, Stop } kind;
    std::vector<uint16_t> keys;
    std::string text;
    double seconds = 0;
    std::function<void()> action;
  };
  void RunScript(WaitReason reason);
  std::string Describe(const Step& step) const;

  WallTime start_;
  uint64_t now_ = 0;
  uint64_t last_progress_ = 0;
  uint64_t idle_until_ = 0;
  bool idle_armed_ = false;
  std::deque<Step> script_;
  std::vector<uint16_t> pending_keys_;
  Screen screen_;
  std::map<std::string, Screen> snapshots_;
  std::vector<ToneRecord> tones_;
  std::vector<Picture> pictures_;
  uint64_t last_graphics_serial_ = 0;
  uint64_t waits_ = 0;
};

// The BIOS word of an ordinary key, as a PC keyboard gives it.
uint16_t KeyWord(char c);

}  // namespace host
