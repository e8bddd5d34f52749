#include "host/terminal/terminal_host.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <linux/kd.h>
#include <poll.h>
#include <signal.h>
#include <stdio_ext.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "host/clock.h"
#include "host/settings.h"
#include "host/signals.h"
#include "host/terminal/picture_view.h"
#include "host/terminal/terminal_colours.h"
#include "pc/cp437.h"
#include "pc/vga_palette.h"

namespace host {

namespace {

bool g_have_termios = false;
termios g_shell_termios;
char g_restore_sequence[256];
size_t g_restore_length = 0;
int g_output_fd = STDOUT_FILENO;  // the writer's own, which never blocks

// Async-signal-safe: the terminal as it was, without asking ncurses, as far as it takes it.
void EmergencyRestore() {
  if (g_restore_length) (void)!::write(g_output_fd, g_restore_sequence, g_restore_length);
  if (g_have_termios) ::tcsetattr(STDIN_FILENO, TCSANOW, &g_shell_termios);
}

// Codes the emergency restore sends, after those before; left out where they do not fit.
void AppendRestore(const std::string& codes) {
  if (g_restore_length + codes.size() >= sizeof g_restore_sequence) return;
  std::memcpy(g_restore_sequence + g_restore_length, codes.data(), codes.size());
  g_restore_length += codes.size();
}

void AppendCapability(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  if (value != nullptr && value != reinterpret_cast<const char*>(-1)) AppendRestore(value);
}

// Stand-ins for the CP437 glyphs where the terminal cannot show Unicode.
chtype AsciiGlyph(uint8_t b) {
  if (b >= 0x20 && b < 0x7F) return b;
  switch (b) {
    case 0xB3:
    case 0xBA:
      return ACS_VLINE;
    case 0xC4:
    case 0xCD:
      return ACS_HLINE;
    case 0xDA:
    case 0xC9:
    case 0xD5:
    case 0xD6:
      return ACS_ULCORNER;
    case 0xBF:
    case 0xBB:
    case 0xB7:
    case 0xB8:
      return ACS_URCORNER;
    case 0xC0:
    case 0xC8:
    case 0xD3:
    case 0xD4:
      return ACS_LLCORNER;
    case 0xD9:
    case 0xBC:
    case 0xBD:
    case 0xBE:
      return ACS_LRCORNER;
    case 0xDB:
    case 0xDC:
    case 0xDD:
    case 0xDE:
    case 0xDF:
      return ACS_BLOCK;
    case 0xB0:
    case 0xB1:
    case 0xB2:
      return ACS_CKBOARD;
    case 0xF8:
      return ACS_DEGREE;
    case 0x07:
    case 0xF9:
    case 0xFA:
      return '.';
    case 0x00:
    case 0xFF:
      return ' ';
    default:
      return '?';
  }
}

bool g_utf8 = true;

}  // namespace

TerminalHost::TerminalHost() = default;

std::unique_ptr<TerminalHost> TerminalHost::Open(std::string& error) {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    error = "tessivar: standard input and output must be a terminal";
    return nullptr;
  }
  std::unique_ptr<TerminalHost> host(new TerminalHost());
  if (!host->Start(error)) return nullptr;
  return host;
}

bool TerminalHost::Start(std::string& error) {
  start_micros_ = MonotonicMicros();
  start_time_ = LocalWallTime();

  std::setlocale(LC_ALL, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
    if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "");
  }
  g_utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

  if (!LookFromSettings(look_, error)) return false;
  static constexpr Pictures kPictures[] = {Pictures::Auto, Pictures::Text, Pictures::Blocks};
  const int pictures = Choice("TESSIVAR_PICTURES", {"auto", "text", "blocks"}, error);
  if (pictures < 0) return false;
  pictures_ = kPictures[pictures];

  g_have_termios = ::tcgetattr(STDIN_FILENO, &g_shell_termios) == 0;
  InstallSignalHandlers(EmergencyRestore);  // before ncurses, so that it leaves SIGWINCH to us

  // Without a known terminal type the program still runs, on the common VT100 controls,
  // and says so where the learner sees it afterwards.
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    notices_ += "tessivar: TERM is not set; assuming a VT100 terminal\n";
    term = "vt100";
  }
  if (newterm(term, stdout, stdin) == nullptr) {
    notices_ += "tessivar: the terminal type \"" + std::string(term) +
                "\" is not known; assuming a VT100\n";
    if (newterm("vt100", stdout, stdin) == nullptr) {
      RemoveSignalHandlers();
      error = "tessivar: no terminal description can be found (not even vt100)";
      return false;
    }
  }
  const char* cup = tigetstr(const_cast<char*>("cup"));
  if (cup == nullptr || cup == reinterpret_cast<const char*>(-1)) {
    endwin();
    RemoveSignalHandlers();
    error = "tessivar: this terminal (TERM=" + std::string(term ? term : "") +
            ") cannot place text on the screen; use a terminal such as xterm";
    return false;
  }
  AppendCapability("sgr0");
  AppendCapability("cnorm");
  AppendCapability("rmcup");
  active_ = true;
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);
  meta(stdscr, TRUE);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  SetupColours();
  audio_ = std::make_unique<Audio>();
  too_small_ = LINES < 25 || COLS < 80;
  // From here on the frames go out through the writer; ncurses gives the terminal back.
  writer_.Load();
  g_output_fd = writer_.fd();
  ForgetScreen();
  SetConsolePalette();
  if (look_.steady) CursorStyle("Ss", 4);  // a steady underline, where the terminal has styles
  if (pictures_ == Pictures::Auto) AskWhatTheTerminalShows();
  return true;
}

TerminalHost::~TerminalHost() {
  Restore();
}

void TerminalHost::Restore() {
  if (audio_) {
    audio_->Close();
    notices_ += audio_->Notice();
  }
  if (!active_) return;
  active_ = false;
  if (look_.steady) CursorStyle("Se", -1);                        // the terminal's own cursor again
  if (!console_restore_.empty()) writer_.Send(console_restore_);  // the console's map again
  // Answers still owed would come after the shell has the terminal, onto its line.
  AwaitAnswers(KeyDecoder::kOwedAnswerMicros);
  // The writer's attributes off and the cursor shown; ncurses, which did not see them, is
  // told where the cursor is no longer known, and gives back the rest.
  if (!writer_.Finish()) return GiveBackStalled();
  mvcur(-1, -1, LINES - 1, 0);
  std::fflush(stdout);
  endwin();
  RemoveSignalHandlers();
  if (!notices_.empty()) std::fputs(notices_.c_str(), stderr);
}

// A terminal that does not read would hold ncurses, and anything written to it, for ever:
// the modes go back at once, the codes that give the screen back as far as it takes them,
// and what was left for it is dropped.
void TerminalHost::GiveBackStalled() {
  stalled_ = true;
  EmergencyRestore();
  __fpurge(stdout);
  RemoveSignalHandlers();
}

void TerminalHost::SetupColours() {
  colour_mode_ = 0;
  if (!has_colors() || start_color() == ERR) return;
  colour_mode_ = COLORS >= 0x1000000 ? 0x1000000 : COLORS >= 256 ? 256 : COLORS >= 16 ? 16 : 8;
}

// The Linux console (TERM=linux, and the terminal a virtual console that gives its colour
// map): it shows the PC's colours, so that every colour is the PC's own. Where its map is not
// the PC's, the PC's is set and the map set again at the end, also on a signal; where it is (as
// the kernel's default map is), nothing is sent, and a console's own palette, which no call
// reads, is left as it was. Elsewhere nothing is sent.
void TerminalHost::SetConsolePalette() {
  const char* term = std::getenv("TERM");
  unsigned char map[48];
  if (term == nullptr || std::strncmp(term, "linux", 5) != 0 || colour_mode_ == 0) return;
  // Its colours by default are the PC's (a console reached over a pty too, from ssh).
  PcColoursInAnsiOrder(console_colours_);
  linux_colours_ = true;
  if (::ioctl(writer_.fd(), GIO_CMAP, map) != 0) return;
  const std::string codes = ConsolePaletteChange(map, console_restore_);
  if (!codes.empty() && !writer_.Send(codes)) return;
  console_palette_ = true;
  if (!console_restore_.empty()) AppendRestore(console_restore_);
}

uint64_t TerminalHost::NowMicros() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return uint64_t(t.tv_sec) * 1000000 + uint64_t(t.tv_nsec) / 1000 - start_micros_;
}

void TerminalHost::ReadInput() {
  // One read at a time: what is not read yet waits in the terminal, not in memory here.
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n > 0) {
      decoder_.Feed(std::string_view(buffer, size_t(n)), NowMicros());
      return;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
      SetPendingEndSignal(SIGHUP);  // the terminal has gone
    }
    return;
  }
}

void TerminalHost::WaitUntil(uint64_t until, WaitReason) {
  for (;;) {
    decoder_.Expire(NowMicros());
    for (uint16_t word : decoder_.Take()) keys_.push_back(word);
    if ((!keys_.empty() && !hold_keys_) || PendingEndSignal()) return;
    if (TakeResize()) {  // the next frame, shown now, draws the screen anew
      HandleResize();
      return;
    }
    const uint64_t now = NowMicros();
    if (now >= until) return;
    uint64_t wait = until - now;
    if (const uint64_t deadline = decoder_.Deadline()) {
      wait = deadline > now ? std::min(wait, deadline - now) : 0;
    }
    pollfd fds[2] = {{hold_keys_ ? -1 : STDIN_FILENO, POLLIN, 0}, {WakeFd(), POLLIN, 0}};
    const timespec timeout{time_t(wait / 1000000), long(wait % 1000000) * 1000};
    const int ready = ::ppoll(fds, 2, &timeout, nullptr);
    if (ready <= 0) continue;
    if (fds[1].revents & POLLIN) DrainWake();
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      const int flags = ::fcntl(STDIN_FILENO, F_GETFL);
      ::fcntl(STDIN_FILENO, F_SETFL, flags | O_NONBLOCK);
      ReadInput();
      ::fcntl(STDIN_FILENO, F_SETFL, flags);
    }
  }
}

void TerminalHost::TakeKeys(std::vector<uint16_t>& keys) {
  keys.insert(keys.end(), keys_.begin(), keys_.end());
  keys_.clear();
}

void TerminalHost::HandleResize() {
  if (TakeContinue()) reset_prog_mode();  // back from a stop: the terminal may be in another mode
  winsize ws{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    resize_term(ws.ws_row, ws.ws_col);
  }
  too_small_ = LINES < 25 || COLS < 80;
  showing_picture_ = false;
  ForgetScreen();
}

// The terminal's screen is not known any more: the next frame clears it and draws it whole.
void TerminalHost::ForgetScreen() {
  shown_valid_ = false;
  last_cursor_visible_ = -1;
  writer_.Forget();
  need_clear_ = true;
}

void TerminalHost::DrawNotice() {
  writer_.Clear();
  writer_.Text(0, 0, "Tessivar needs a terminal of 80 x 25.");
  writer_.Text(1, 0, "Please make this window larger.");
  writer_.Cursor(false, 0, 0);
  writer_.Flush();
}

void TerminalHost::Present(const Frame& frame) {
  if (!active_) return;
  if (TakeResize()) HandleResize();
  if (too_small_) {
    if (shown_valid_ || last_cursor_visible_ != -2) DrawNotice();
    shown_valid_ = false;
    last_cursor_visible_ = -2;
    return;
  }
  if (frame.graphics) return DrawPicture(frame);
  if (showing_picture_) {  // back to text from pixels: the screen must be drawn anew
    showing_picture_ = false;
    ForgetScreen();
  }
  DrawText(frame);
}

void TerminalHost::DrawPicture(const Frame& frame) {
  PictureView* view = frame.picture_text && PicturesAsText() ? nullptr : PictureDrawer();
  if (view == nullptr) {  // as text; a picture without a rendition shows as nothing
    static const std::vector<uint8_t> blank = [] {
      std::vector<uint8_t> cells(4000);
      for (size_t i = 0; i < cells.size(); i += 2) cells[i] = ' ', cells[i + 1] = 0x07;
      return cells;
    }();
    if (showing_picture_) {  // from pixels to cells
      showing_picture_ = false;
      ForgetScreen();
    }
    DrawCells(frame.picture_text ? frame.picture_text : blank.data(), false, true);
    writer_.Cursor(false, 0, 0);
    last_cursor_visible_ = 0;
    writer_.Flush();
    return;
  }
  if (!showing_picture_ || frame.graphics_serial != shown_picture_) {
    winsize ws{};
    ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws);
    const int cw = ws.ws_col ? ws.ws_xpixel / ws.ws_col : 0;
    const int ch = ws.ws_row ? ws.ws_ypixel / ws.ws_row : 0;
    writer_.Cursor(false, 0, 0);
    writer_.Flush();
    const std::array<uint32_t, 16> colours = PictureColours(frame, look_);
    Frame shown = frame;
    shown.palette = colours.data();
    writer_.Send(view->Render(shown, COLS, LINES, cw, ch));
    showing_picture_ = true;
    shown_picture_ = frame.graphics_serial;
    ForgetScreen();
    need_clear_ = false;  // the picture cleared it; the text that follows clears it again
  }
  last_cursor_visible_ = -1;
}

void TerminalHost::DrawText(const Frame& frame) {
  const bool changed = DrawCells(frame.text, frame.monochrome, false);
  const int visible = frame.cursor_visible ? 1 : 0;
  if (changed || visible != last_cursor_visible_ || frame.cursor_row != last_cursor_row_ ||
      frame.cursor_col != last_cursor_col_) {
    // A hidden cursor stays where the writing left it; a shown one goes to its place.
    writer_.Cursor(visible, std::clamp(frame.cursor_row, 1, 25) - 1,
                   std::clamp(frame.cursor_col, 1, 80) - 1);
    last_cursor_visible_ = visible;
    last_cursor_row_ = frame.cursor_row;
    last_cursor_col_ = frame.cursor_col;
  }
  writer_.Flush();
}

namespace {

// A cell as it is seen: a blank shows only its background (and an underline), so its other
// bits do not make it look different.
uint32_t SeenAs(uint8_t ch, uint8_t attr, bool monochrome, bool bright_backgrounds) {
  const bool blank = ch == ' ' || ch == 0x00 || ch == 0xFF;
  const bool underline = monochrome && (attr & 0x77) != 0x70 && (attr & 0x07) == 0x01;
  if (blank && !underline) {
    ch = ' ';
    attr &= bright_backgrounds || monochrome ? 0xF0 : 0x70;
    if (monochrome) attr = (attr & 0x77) == 0x70 ? 0x70 : 0x00;
  }
  return uint32_t(ch) | uint32_t(attr) << 8 | uint32_t(bright_backgrounds) << 16 |
         uint32_t(monochrome) << 17;
}

}  // namespace

bool TerminalHost::DrawCells(const uint8_t* cells, bool monochrome, bool bright_backgrounds) {
  if (need_clear_) {
    // A cleared screen is in the terminal's own background, which may be white, or in the
    // PC's black where the terminal erases in the colour set (bce); but a multiplexer between
    // may keep the erased cells as its own (tmux's last cells of the last row, a pane's
    // capture): every cell is painted anew after a clear, each in the PC's colours.
    constexpr uint32_t kNotThePcs = ~0u;
    writer_.Clear(LookFor(0x07, monochrome, bright_backgrounds));
    need_clear_ = false;
    shown_.fill(kNotThePcs);
    shown_valid_ = true;
  }
  // The cells that look different now; a short run of unchanged ones between two of them
  // on a row is sent again, as it costs less than moving the cursor over it.
  constexpr int kGapSent = 3;
  std::array<bool, 2000> send{};
  bool changed = false;
  for (int i = 0; i < 2000; ++i) {
    const uint32_t seen = SeenAs(cells[i * 2], cells[i * 2 + 1], monochrome, bright_backgrounds);
    send[size_t(i)] = !shown_valid_ || shown_[size_t(i)] != seen;
    shown_[size_t(i)] = seen;
    changed = changed || send[size_t(i)];
  }
  for (int row = 0; row < 25; ++row) {
    int last = -1;
    for (int col = 0; col < 80; ++col) {
      if (!send[size_t(row * 80 + col)]) continue;
      if (last >= 0 && col - last - 1 <= kGapSent) {
        for (int gap = last + 1; gap < col; ++gap) send[size_t(row * 80 + gap)] = true;
      }
      last = col;
    }
  }
  for (int i = 0; i < 2000; ++i) {
    if (send[size_t(i)]) PutCell(i, cells[i * 2], cells[i * 2 + 1], monochrome, bright_backgrounds);
  }
  shown_valid_ = true;
  return changed;
}

void TerminalHost::PutCell(int i, uint8_t ch, uint8_t attr, bool monochrome,
                           bool bright_backgrounds) {
  const CellLook look = LookFor(attr, monochrome, bright_backgrounds);
  if (g_utf8) {
    char32_t glyph = pc::Cp437ToUnicode(ch);
    if (glyph == 0xA0 || glyph == 0) glyph = U' ';
    std::string utf8;
    pc::AppendUtf8(utf8, glyph);
    writer_.Put(i / 80, i % 80, utf8, false, look);
  } else {
    const chtype c = AsciiGlyph(ch);
    writer_.Put(i / 80, i % 80, std::string(1, char(c & A_CHARTEXT)), (c & A_ALTCHARSET) != 0,
                look);
  }
}

uint64_t TerminalHost::Tone(double hz, double ticks) {
  return audio_->Tone(hz, ticks / 18.2, NowMicros());
}

int TerminalHost::Exec(const std::string& path) {
  // A request to end that came before the hand-over ends this program; one that comes
  // during it waits, held back, for the next program's handlers.
  PauseForTest("handover");
  BlockEndSignals();
  if (PendingEndSignal()) {
    InstallSignalHandlers(EmergencyRestore);
    return EINTR;
  }
  // The new program takes over the same terminal: the screen stays, the shell's modes
  // come back for it to take as its own.
  if (audio_) audio_->Close();
  reset_shell_mode();
  std::fflush(stdout);
  RemoveSignalHandlers();
  PauseForTest("exec");  // no handler of this program's, none yet of the next one's
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  ::execv(path.c_str(), argv);
  const int err = errno;
  InstallSignalHandlers(EmergencyRestore);
  reset_prog_mode();
  audio_ = std::make_unique<Audio>();
  return err;
}

int TerminalHost::PendingSignal() {
  const int signal = PendingEndSignal();
  if (signal) PauseForTest("signal");  // the program is about to take it
  return signal;
}

}  // namespace host
