// A real terminal for tests: a private tmux server with one pane of a given size.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/session.h"

namespace testing_support {

// What a pane's command does after the program: its exit status, the terminal's modes (for
// ExpectTerminalRestored), and a wait that keeps the pane open.
inline const std::string kAfter = "; echo \"EXIT=$?\"; stty -a | tr '\\n' ' '; echo; sleep 600";

// A cell of the pane as captured with its attributes: the character (UTF-8) and its colours
// as the terminal numbers them (-1 for the default).
struct PaneCell {
  std::string ch = " ";
  int fg = -1, bg = -1;
  bool bold = false, reverse = false, blink = false;
  bool SameLook(const PaneCell& o) const {
    return fg == o.fg && bg == o.bg && bold == o.bold && reverse == o.reverse;
  }
};

class Tmux {
 public:
  // Starts `command` (run by sh in `directory`) in an 80 x 25 pane by default.
  Tmux(const std::string& command, const std::string& directory, int width = 80, int height = 25,
       const std::string& term = "tmux-256color");
  ~Tmux();

  void SendKeys(const std::string& keys);      // tmux key names, e.g. "F10", "Enter", "BSpace"
  void SendText(const std::string& text);      // literal text
  void LoadAndPaste(const std::string& file);  // the file's bytes, pasted into the pane
  // The pane as UTF-8 lines; `escapes`: with its colours; `whole_rows`: with the blanks at
  // the ends of the rows.
  std::string Capture(bool escapes = false, bool whole_rows = false);
  std::string Line(int row);  // one row, from 1
  // The pane's cells with their colours: [row][column], from 0; the blanks at the rows'
  // ends as the pane has them where `whole_rows`, else in the default colours.
  std::vector<std::vector<PaneCell>> Cells(bool whole_rows = false);
  // Polls the pane until `text` shows (true) or `seconds` pass (false).
  bool WaitFor(const std::string& text, double seconds = 10);
  bool WaitForGone(const std::string& text, double seconds = 10);
  void Resize(int width, int height);
  // A tmux format of the pane, e.g. "#{pane_title}".
  std::string Display(const std::string& format);
  void SetOption(const std::string& option);  // e.g. "window-style bg=white"

  int PanePid();
  // The process the pane's shell started (the program under test), or -1.
  int ChildPid();

 private:
  std::string Run(const std::string& args);
  std::string socket_;
  std::string config_;
};

// After a program has ended in the pane, the command's `stty -a` shows the shell's modes
// again, and `gone` (a text of the program's screen) is no longer shown.
void ExpectTerminalRestored(Tmux& tmux, const std::string& gone);

// F10 on the main menu and `yes` to its question: the program ends with code 0.
void QuitAtTheMenu(Tmux& tmux, const std::string& yes = "y");

// KORVANE's menus in a pane, from its main menu. Find by `by` ("1" the name, "2" the number)
// up to its question, and `what` typed there and entered (none where it is ""):
void FindElement(Tmux& tmux, const std::string& by, const std::string& what);
// from an element's screen that find showed back to the main menu;
void BackFromFound(Tmux& tmux);
// the range asked for study or a quiz, `low` to `high`;
void ChooseRange(Tmux& tmux, const std::string& low, const std::string& high);
// a quiz of `kind` ("1" given the name, "2" the number, "3" the symbol) over `low` to `high`.
void StartQuiz(Tmux& tmux, const std::string& kind, const std::string& low,
               const std::string& high);

// KORVANE itself in a folder of its own with the shipped files, in a pane.
struct KorvaneInTmux {
  TempDir dir;
  std::unique_ptr<Tmux> tmux;
  // `wrapper`: a command the program runs under (strace, ...), or "".
  explicit KorvaneInTmux(const std::string& wrapper = "");
  void ToMenu();  // past the credits to the main menu
  void Leave();   // F10 and Y: the program ends, the terminal and the folder as they were
};

}  // namespace testing_support
