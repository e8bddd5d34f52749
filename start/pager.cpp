#include "start/pager.h"

#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "record/progress_report.h"

namespace start {

namespace {

// Whether `program` is an executable in a folder of PATH.
bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "";
  for (size_t start = 0, end; start <= folders.size(); start = end + 1) {
    end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = folders.substr(start, end - start);
    if (!folder.empty() && ::access((folder + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

int64_t Millis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The rows `text` takes on a terminal `columns` wide, each line wrapped where it is wider (its
// colours, CSI sequences, take no room).
size_t RowsOf(const std::string& text, size_t columns) {
  size_t rows = 0, width = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      rows += width == 0 ? 1 : (width + columns - 1) / columns;
      width = 0;
    } else if (c == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
      i += 2;  // to the sequence's final byte
      while (i < text.size() && (text[i] < 0x40 || text[i] > 0x7E)) ++i;
    } else if ((c & 0xC0) != 0x80) {  // a character's first byte
      ++width;
    }
  }
  return rows;
}

// `text` written to `pager` (run by the shell); the pager's wait status, or -1 where it could
// not be started.
int ThroughPager(const std::string& pager, const std::string& text) {
  ::signal(SIGPIPE, SIG_IGN);  // a pager left early is no fault
  // Ctrl-C and Ctrl-\ reach the pager too, which is still reading the terminal: this program
  // waits for it to end rather than ending first and leaving it behind the shell's prompt. A
  // caught signal is the default again in the pager, so one that ends at Ctrl-C still does.
  struct sigaction wait_on = {}, old_int = {}, old_quit = {};
  wait_on.sa_handler = [](int) {};
  wait_on.sa_flags = SA_RESTART;
  ::sigaction(SIGINT, &wait_on, &old_int);
  ::sigaction(SIGQUIT, &wait_on, &old_quit);
  int status = -1;
  if (FILE* out = ::popen(pager.c_str(), "w")) {
    std::fwrite(text.data(), 1, text.size(), out);
    status = ::pclose(out);
  }
  ::sigaction(SIGINT, &old_int, nullptr);
  ::sigaction(SIGQUIT, &old_quit, nullptr);
  return status;
}

}  // namespace

TerminalSize OutputTerminal() {
  struct winsize size {};
  if (!::isatty(STDOUT_FILENO) || ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 ||
      size.ws_row == 0 || size.ws_col == 0) {
    return {};
  }
  return {size.ws_row, size.ws_col};
}

size_t ListWidth(const std::string& form) {
  const int columns = OutputTerminal().columns;
  if (columns > 0 && size_t(columns) < record::kReportWidth) return size_t(std::max(columns, 20));
  return form == "--list" ? record::kReportWidth : 0;
}

void ShowPaged(const std::string& text) {
  const TerminalSize size = OutputTerminal();
  const bool fits = size.rows == 0 || RowsOf(text, size_t(size.columns)) < size_t(size.rows);
  const char* setting = std::getenv("PAGER");
  const std::string pager = setting ? setting : OnPath("less") ? "less" : "";
  if (!fits && !pager.empty() && pager != "cat") {
    ::setenv("LESS", "FRX", 0);
    std::fflush(stdout);
    // 127: the shell found no such pager; 126: it cannot run it.
    const int status = ThroughPager(pager, text);
    if (status != -1 &&
        !(WIFEXITED(status) && (WEXITSTATUS(status) == 127 || WEXITSTATUS(status) == 126))) {
      return;
    }
  }
  std::fputs(text.c_str(), stdout);
}

ProgressBar::ProgressBar(std::string what, uint64_t total) : what_(std::move(what)), total_(total) {
  const TerminalSize size = OutputTerminal();
  const char* term = std::getenv("TERM");
  if (size.columns >= 20 && term && std::strcmp(term, "dumb") != 0) {
    rows_ = size.rows, columns_ = size.columns;
  }
}

ProgressBar::~ProgressBar() {
  if (!drawn_) return;
  // The bar's row cleared, the cursor back where it was.
  std::printf(
      "\x1b"
      "7\x1b[%d;1H\x1b[2K\x1b"
      "8",
      rows_);
  std::fflush(stdout);
}

void ProgressBar::Show(uint64_t done) {
  if (rows_ == 0 || total_ == 0) return;
  const int64_t now = Millis();
  if (drawn_ && now - drawn_at_ < 100) return;
  drawn_ = true, drawn_at_ = now;
  const uint64_t part = std::min(done, total_);
  const int percent = int(part * 100 / total_);
  const std::string label = what_ + " " + std::to_string(percent) + " % ";
  const int width = std::max(0, std::min(columns_ - 1, 80) - int(label.size()) - 2);
  const int filled = int(part * uint64_t(width) / total_);
  const std::string bar = label + "[" + std::string(size_t(filled), '#') +
                          std::string(size_t(width - filled), '.') + "]";
  std::printf(
      "\x1b"
      "7\x1b[%d;1H\x1b[2K%s\x1b"
      "8",
      rows_, bar.c_str());
  std::fflush(stdout);
}

}  // namespace start
