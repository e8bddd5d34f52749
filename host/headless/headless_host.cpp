#include "host/headless/headless_host.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "pc/pc_keys.h"

namespace host {

std::string Screen::Text(int row, int col, int length) const {
  std::string out;
  for (int i = 0; i < length; ++i) {
    int cell = (row - 1) * 80 + (col - 1) + i;
    if (cell < 0 || cell >= 2000) break;
    out.push_back(char(cells[cell * 2]));
  }
  return out;
}

bool Screen::Contains(const std::string& text) const {
  for (int row = 1; row <= 25; ++row) {
    if (Row(row).find(text) != std::string::npos) return true;
  }
  return false;
}

bool Screen::AttrRun(int row, int col, int length, uint8_t attr) const {
  for (int i = 0; i < length; ++i) {
    if (Attr(row, col + i) != attr) return false;
  }
  return true;
}

std::string Screen::Dump() const {
  std::string out;
  for (int row = 1; row <= 25; ++row) {
    std::string line = Row(row);
    for (char& c : line) {
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '#';
    }
    out += (row < 10 ? " " : "") + std::to_string(row) + "|" + line + "|\n";
  }
  return out;
}

uint16_t KeyWord(char c) {
  return pc::AsciiKeyWord(static_cast<uint8_t>(c));
}

HeadlessHost::HeadlessHost(WallTime start) : start_(start) {}

HeadlessHost& HeadlessHost::Key(uint16_t word) {
  script_.push_back(Step{Step::Key, {word}, {}, 0, {}});
  return *this;
}

HeadlessHost& HeadlessHost::Type(const std::string& s) {
  for (char c : s) Key(KeyWord(c));
  return *this;
}

HeadlessHost& HeadlessHost::TypeAhead(const std::vector<uint16_t>& words) {
  script_.push_back(Step{Step::TypeAhead, words, {}, 0, {}});
  return *this;
}

HeadlessHost& HeadlessHost::WaitFor(const std::string& text) {
  script_.push_back(Step{Step::WaitFor, {}, text, 0, {}});
  return *this;
}

HeadlessHost& HeadlessHost::Snapshot(const std::string& name) {
  script_.push_back(Step{Step::Snapshot, {}, name, 0, {}});
  return *this;
}

HeadlessHost& HeadlessHost::Idle(double seconds) {
  script_.push_back(Step{Step::Idle, {}, {}, seconds, {}});
  return *this;
}

HeadlessHost& HeadlessHost::Call(std::function<void()> action) {
  script_.push_back(Step{Step::Call, {}, {}, 0, std::move(action)});
  return *this;
}

HeadlessHost& HeadlessHost::Stop() {
  script_.push_back(Step{Step::Stop, {}, {}, 0, {}});
  return *this;
}

const Screen& HeadlessHost::snapshot(const std::string& name) const {
  auto it = snapshots_.find(name);
  if (it == snapshots_.end()) throw std::out_of_range("no snapshot named " + name);
  return it->second;
}

std::string HeadlessHost::Describe(const Step& step) const {
  switch (step.kind) {
    case Step::WaitFor:
      return "waiting for the text \"" + step.text + "\"";
    case Step::Idle:
      return "idling";
    default:
      return "waiting for a key poll";
  }
}

void HeadlessHost::WaitUntil(uint64_t until, WaitReason reason) {
  ++waits_;
  until += late_micros;
  // The virtual clock goes to the end of the wait, unless the script acts before: a key a
  // learner presses comes within a tick, an idle step ends when its time is up.
  if (!script_.empty()) {
    const Step& step = script_.front();
    constexpr uint64_t kTickMicros = 54'925;
    if (step.kind == Step::Idle) {
      const uint64_t end = idle_armed_ ? idle_until_ : now_ + uint64_t(step.seconds * 1e6);
      until = std::min(until, std::max(end, now_));
    } else if (step.kind != Step::WaitFor) {
      until = std::min(until, now_ + kTickMicros);
    }
  }
  if (until > now_) now_ = until;
  RunScript(reason);
  if (double(now_ - last_progress_) > hang_limit_seconds * 1e6) {
    std::string what = script_.empty() ? "the script has ended" : Describe(script_.front());
    throw HeadlessEnd{HeadlessEnd::Timeout,
                      "no progress for " + std::to_string(int(hang_limit_seconds)) +
                          " virtual seconds, " + what + "; screen:\n" + screen_.Dump()};
  }
}

void HeadlessHost::RunScript(WaitReason reason) {
  while (!script_.empty()) {
    Step& step = script_.front();
    switch (step.kind) {
      case Step::WaitFor:
        if (screen_.graphics || !screen_.Contains(step.text)) return;
        break;
      case Step::Snapshot:
        screen_.at_micros = now_;
        snapshots_[step.text] = screen_;
        break;
      case Step::Call: {
        auto action = std::move(step.action);
        script_.pop_front();
        last_progress_ = now_;
        action();
        continue;
      }
      case Step::Stop:
        script_.pop_front();
        throw HeadlessEnd{HeadlessEnd::Stopped, "stopped by the script"};
      case Step::Idle:
        if (!idle_armed_) {
          idle_armed_ = true;
          idle_until_ = now_ + uint64_t(step.seconds * 1e6);
        }
        if (now_ < idle_until_) return;
        idle_armed_ = false;
        break;
      case Step::Key:
      case Step::TypeAhead:
        if (reason != WaitReason::KeyPoll && step.kind == Step::Key) return;
        pending_keys_.insert(pending_keys_.end(), step.keys.begin(), step.keys.end());
        script_.pop_front();
        last_progress_ = now_;
        return;  // one key per poll
    }
    script_.pop_front();
    last_progress_ = now_;
  }
  if (reason == WaitReason::KeyPoll) {
    throw HeadlessEnd{
        HeadlessEnd::ScriptEnded,
        "the program is waiting for a key after the script ended; screen:\n" + screen_.Dump()};
  }
}

void HeadlessHost::TakeKeys(std::vector<uint16_t>& keys) {
  keys.insert(keys.end(), pending_keys_.begin(), pending_keys_.end());
  pending_keys_.clear();
}

void HeadlessHost::Present(const Frame& frame) {
  screen_.graphics = frame.graphics;
  if (frame.text) std::memcpy(screen_.cells.data(), frame.text, screen_.cells.size());
  screen_.cursor_row = frame.cursor_row;
  screen_.cursor_col = frame.cursor_col;
  screen_.cursor_visible = frame.cursor_visible;
  if (frame.graphics && frame.graphics_serial != last_graphics_serial_) {
    last_graphics_serial_ = frame.graphics_serial;
    Picture picture;
    picture.width = frame.width;
    picture.height = frame.height;
    picture.pixels.assign(frame.pixels, frame.pixels + size_t(frame.width) * frame.height);
    std::memcpy(picture.palette.data(), frame.palette, sizeof(uint32_t) * 16);
    picture.at_micros = now_;
    pictures_.push_back(std::move(picture));
  }
  if (frame.graphics && frame.picture_text && pictures_.back().text.empty()) {
    pictures_.back().text.assign(frame.picture_text, frame.picture_text + 4000);
  }
}

uint64_t HeadlessHost::Tone(double hz, double ticks) {
  tones_.push_back(ToneRecord{hz, ticks, now_});
  return now_ + uint64_t(std::llround(ticks / 18.2 * 1e6));
}

int HeadlessHost::Exec(const std::string& path) {
  exec_paths.push_back(path);
  throw HeadlessExec{path};
}

}  // namespace host
