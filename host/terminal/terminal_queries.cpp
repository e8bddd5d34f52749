// What the terminal is asked, and what its answers decide: its cursor style, and how the
// pictures are shown (kitty graphics, sixels, libchafa's guess, or as text).
#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "host/terminal/picture_view.h"
#include "host/terminal/terminal_host.h"

namespace host {

namespace {

// tmux and GNU screen take a control string (APC) for the pane's title, and answer the
// queries for themselves.
bool BehindMultiplexer() {
  const char* term = std::getenv("TERM");
  return std::getenv("TMUX") != nullptr || std::getenv("STY") != nullptr ||
         (term != nullptr &&
          (std::strncmp(term, "screen", 6) == 0 || std::strncmp(term, "tmux", 4) == 0));
}

}  // namespace

// The kitty graphics protocol's query, then the primary device attributes: every terminal
// answers the second, and one with kitty graphics the first before it. The answers come
// with the keys and are taken out there; the choice waits for them only when the first
// picture comes. The Linux console has no control strings, and a multiplexer shows one.
void TerminalHost::AskWhatTheTerminalShows() {
  const char* term = std::getenv("TERM");
  const bool console = term != nullptr && std::strncmp(term, "linux", 5) == 0;
  const bool kitty_query = !console && !BehindMultiplexer();
  const std::string query =
      std::string(kitty_query ? "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\" : "") + "\x1b[c";
  if (writer_.Send(query)) asked_at_ = NowMicros();
}

// The terminal's cursor style (DECSCUSR, terminfo's extended Ss and Se), where it has one.
void TerminalHost::CursorStyle(const char* capability, int style) {
  const char* code = tigetstr(const_cast<char*>(capability));
  if (code == nullptr || code == reinterpret_cast<const char*>(-1)) return;
  const char* out = style >= 0 ? tiparm(code, style) : code;
  if (out != nullptr) writer_.Send(out);
}

// Reads the input for at most `micros` from the asking, until the device attributes, the
// last answer owed, have come; keys that come meanwhile stay.
void TerminalHost::AwaitAnswers(uint64_t micros) {
  while (asked_at_ != 0 && !decoder_.replies().device_attributes &&
         NowMicros() < asked_at_ + micros) {
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    const uint64_t left = asked_at_ + micros - NowMicros();
    if (::poll(&fd, 1, int(left / 1000) + 1) <= 0) continue;
    const int flags = ::fcntl(STDIN_FILENO, F_GETFL);
    ::fcntl(STDIN_FILENO, F_SETFL, flags | O_NONBLOCK);
    ReadInput();
    ::fcntl(STDIN_FILENO, F_SETFL, flags);
  }
}

PictureView* TerminalHost::PictureDrawer() {
  if (!picture_ && !picture_failed_) {
    std::string error;
    picture_ = PictureView::Load(colour_mode_, error);
    if (!picture_) {
      picture_failed_ = true;
      notices_ += error + "; they were shown as text\n";
    } else if (pictures_ == Pictures::Blocks) {
      picture_->Use(PictureView::Pixels::Blocks);
    }
  }
  return picture_.get();
}

bool TerminalHost::PicturesAsText() {
  if (pictures_ == Pictures::Text) return true;
  if (pictures_ == Pictures::Blocks || pictures_decided_) return pictures_as_text_;
  AwaitAnswers(300'000);  // a moment for the answers, if they have not come
  const TerminalReplies& replies = decoder_.replies();
  pictures_decided_ = true;
  if (replies.kitty_graphics || replies.sixel) {
    PictureView* view = PictureDrawer();
    if (view)
      view->Use(replies.kitty_graphics ? PictureView::Pixels::Kitty : PictureView::Pixels::Sixel);
    pictures_as_text_ = view == nullptr;
  } else {
    // No protocol it answers for: the guess from its name may still know one that has no
    // query (iTerm2's), or the terminal did not answer; but never inside tmux or screen,
    // which answer for themselves. libchafa is asked only then.
    const bool multiplexer = BehindMultiplexer();
    const char* program = std::getenv("TERM_PROGRAM");
    const char* lc_terminal = std::getenv("LC_TERMINAL");
    const bool may_have_images = !replies.device_attributes ||
                                 (program && std::strncmp(program, "iTerm", 5) == 0) ||
                                 (lc_terminal && std::strncmp(lc_terminal, "iTerm", 5) == 0);
    PictureView* view = !multiplexer && may_have_images ? PictureDrawer() : nullptr;
    pictures_as_text_ = view == nullptr || !view->GuessHasPixels();
  }
  return pictures_as_text_;
}

}  // namespace host
