#include "host/terminal/screen_writer.h"

#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <term.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "host/signals.h"

namespace host {

namespace {

const char* Code(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  return value == reinterpret_cast<const char*>(-1) ? nullptr : value;
}

// The terminal's own open description, non-blocking there only: standard output's is
// shared with the shell, which must find it as it left it.
int OpenOwnDescription() {
  const char* name = ::ttyname(STDOUT_FILENO);
  const int fd = name ? ::open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC) : -1;
  return fd >= 0 ? fd : STDOUT_FILENO;
}

// tputs writes one character at a time through a plain function: into this string.
std::string* g_target = nullptr;

int Append(int c) {
  g_target->push_back(char(c));
  return c;
}

}  // namespace

void ScreenWriter::Load() {
  cup_ = Code("cup");
  cuf_ = Code("cuf");
  sgr0_ = Code("sgr0");
  bold_ = Code("bold");
  blink_ = Code("blink");
  rev_ = Code("rev");
  smul_ = Code("smul");
  setaf_ = Code("setaf");
  setab_ = Code("setab");
  civis_ = Code("civis");
  cnorm_ = Code("cnorm");
  clear_ = Code("clear");
  smacs_ = Code("smacs");
  rmacs_ = Code("rmacs");
  last_cell_scrolls_ =
      tigetflag(const_cast<char*>("am")) > 0 && tigetflag(const_cast<char*>("xenl")) <= 0;
  bce_ = tigetflag(const_cast<char*>("bce")) > 0;
  if (fd_ == STDOUT_FILENO) fd_ = OpenOwnDescription();
  Forget();
}

void ScreenWriter::Forget() {
  row_ = col_ = -1;
  look_known_ = false;
  alternate_ = false;
  cursor_visible_ = -1;
  lines_ = LINES;
  cols_ = COLS;
}

void ScreenWriter::Cap(const char* code) {
  if (code == nullptr) return;
  g_target = &out_;
  tputs(code, 1, Append);  // padding such as $<5> is the terminal's, not text
  g_target = nullptr;
}

bool ScreenWriter::Clear(const CellLook& background) {
  const bool in_background = bce_ && background.bg >= 0;
  SetLook(in_background ? background : CellLook());
  Cap(clear_);
  row_ = col_ = 0;
  return in_background;
}

void ScreenWriter::Move(int row, int col) {
  if (row == row_ && col == col_) return;
  // Along the row, forward: the shorter of a move right and a move to the place.
  const char* to = cup_ ? tiparm(cup_, row, col) : nullptr;
  std::string place = to ? to : "";
  if (row == row_ && col > col_ && cuf_) {
    const char* right = tiparm(cuf_, col - col_);
    if (right && std::strlen(right) < place.size()) place = right;
  }
  Cap(place.c_str());
  row_ = row;
  col_ = col;
}

void ScreenWriter::SetLook(const CellLook& look) {
  if (look_known_ && look == look_) return;
  // Attributes can only be turned off all at once; colours change on their own.
  const bool off = !look_known_ || (look_.bold && !look.bold) || (look_.blink && !look.blink) ||
                   (look_.reverse && !look.reverse) || (look_.underline && !look.underline) ||
                   (look.fg < 0 && look_.fg >= 0) || (look.bg < 0 && look_.bg >= 0);
  CellLook now = look_;
  if (off) {
    Cap(sgr0_);
    alternate_ = false;  // sgr0 may end the alternate characters too
    now = CellLook();
  }
  if (look.bold && !now.bold) Cap(bold_);
  if (look.blink && !now.blink) Cap(blink_);
  if (look.reverse && !now.reverse) Cap(rev_);
  if (look.underline && !now.underline) Cap(smul_);
  if (look.fg >= 0 && look.fg != now.fg && setaf_) Cap(tiparm(setaf_, look.fg));
  if (look.bg >= 0 && look.bg != now.bg && setab_) Cap(tiparm(setab_, look.bg));
  look_ = look;
  look_known_ = true;
}

void ScreenWriter::Put(int row, int col, const std::string& glyph, bool alternate,
                       const CellLook& look) {
  if (row >= lines_ || col >= cols_) return;
  if (last_cell_scrolls_ && row == lines_ - 1 && col == cols_ - 1) return;
  Move(row, col);
  // A blank shows only its background: it keeps whatever colour and weight the text
  // before it left, and no code is sent for them.
  if (glyph == " " && look_known_ && !look.reverse && !look.underline && !look_.reverse &&
      !look_.underline) {
    CellLook blank = look;
    blank.fg = look_.fg;
    blank.bold = look_.bold;
    blank.blink = look_.blink;
    SetLook(blank);
  } else {
    SetLook(look);
  }
  if (alternate != alternate_ && smacs_ && rmacs_) {
    Cap(alternate ? smacs_ : rmacs_);
    alternate_ = alternate;
  }
  out_ += glyph;
  if (++col_ >= cols_) row_ = col_ = -1;  // at the margin the cursor's place is not sure
}

void ScreenWriter::Text(int row, int col, const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) Put(row, col + int(i), text.substr(i, 1), false, {});
}

void ScreenWriter::Cursor(bool visible, int row, int col) {
  if (visible) Move(row, col);
  if (int(visible) != cursor_visible_) Cap(visible ? cnorm_ : civis_);
  cursor_visible_ = visible;
}

bool ScreenWriter::Flush() {
  if (out_.empty()) return false;
  SendBytes(out_.data(), out_.size(), -1);
  out_.clear();
  return true;
}

bool ScreenWriter::Send(const std::string& bytes) {
  return SendBytes(bytes.data(), bytes.size(), -1);
}

// Waits for the terminal to take the bytes: until it has, or a request to end comes
// (wait_ms < 0); or at most wait_ms in all, whatever comes.
bool ScreenWriter::SendBytes(const char* data, size_t left, int wait_ms) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point until = Clock::now() + std::chrono::milliseconds(wait_ms);
  while (left > 0) {
    const ssize_t n = ::write(fd_, data, left);
    if (n > 0) {
      data += n;
      left -= size_t(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return false;  // it has gone
    if (wait_ms < 0 && PendingEndSignal()) return false;
    int timeout = -1;
    if (wait_ms >= 0) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
      if (left.count() <= 0) return false;
      timeout = int(left.count());
    }
    pollfd fds[2] = {{fd_, POLLOUT, 0}, {WakeFd(), POLLIN, 0}};
    if (::poll(fds, 2, timeout) > 0 && (fds[1].revents & POLLIN)) DrainWake();
  }
  return true;
}

}  // namespace host

namespace host {

bool ScreenWriter::Finish() {
  Cap(sgr0_);
  if (alternate_) Cap(rmacs_);
  Cap(cnorm_);
  constexpr int kFinishMs = 300;
  const bool sent = SendBytes(out_.data(), out_.size(), kFinishMs);
  out_.clear();
  Forget();
  return sent;
}

}  // namespace host
