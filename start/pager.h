// Text for the learner's terminal: a long report through their pager, and a bar on the
// terminal's last row while something long is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace start {

// The rows and columns of the terminal standard output is; 0 and 0 where it is not one.
struct TerminalSize {
  int rows = 0, columns = 0;
};
TerminalSize OutputTerminal();
// The width a report is to be given an element a line at: the terminal's (at least 20) where it
// is narrower than the map's 80 columns, else 80 where `form` is "--list"; 0 where the map is
// to be shown.
size_t ListWidth(const std::string& form);

// `text` on standard output; on a terminal that has fewer rows than its lines take (wrapped
// where the terminal is narrower), through the learner's pager as git does it: $PAGER (through
// the shell, as it may carry options), else less, with LESS=FRX where LESS is not set (it ends
// at once where all fits, keeps the colours and leaves the text on the screen). Where there is
// no pager, the text goes out as it is.
void ShowPaged(const std::string& text);

// How far a reading has come, on the last row of the terminal standard output is, drawn at
// most ten times a second and taken away at the end; nothing where the output is not a
// terminal.
class ProgressBar {
 public:
  ProgressBar(std::string what, uint64_t total);
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  void Show(uint64_t done);

 private:
  std::string what_;
  uint64_t total_;
  int rows_ = 0, columns_ = 0;  // 0: not a terminal
  int64_t drawn_at_ = 0;
  bool drawn_ = false;
};

}  // namespace start
