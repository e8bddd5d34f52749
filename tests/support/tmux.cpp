#include "tests/support/tmux.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <thread>

namespace testing_support {

namespace {

std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

std::string Shell(const std::string& command) {
  return RunCommand(command).output;
}

}  // namespace

Tmux::Tmux(const std::string& command, const std::string& directory, int width, int height,
           const std::string& term) {
  static int counter = 0;
  socket_ = "tessivar-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  config_ = "/tmp/" + socket_ + ".conf";
  std::ofstream(config_) << "set -g default-terminal \"" << term << "\"\n"
                         << "set -g status off\n"
                         << "set -g escape-time 0\n";
  Run("-f " + config_ + " new-session -d -s t -x " + std::to_string(width) + " -y " +
      std::to_string(height) + " -c " + Quote(directory) + " " + Quote(command));
}

Tmux::~Tmux() {
  Run("kill-server");
  ::unlink(config_.c_str());
}

std::string Tmux::Run(const std::string& args) {
  return Shell("LC_ALL=C.UTF-8 tmux -u -L " + socket_ + " " + args + " 2>/dev/null");
}

void Tmux::SendKeys(const std::string& keys) {
  Run("send-keys -t t " + keys);
}

void Tmux::SendText(const std::string& text) {
  Run("send-keys -t t -l " + Quote(text));
}

void Tmux::LoadAndPaste(const std::string& file) {
  Run("load-buffer " + Quote(file));
  Run("paste-buffer -t t");
}

std::string Tmux::Capture(bool escapes, bool whole_rows) {
  return Run(std::string("capture-pane -p -t t") + (escapes ? " -e" : "") +
             (whole_rows ? " -N" : ""));
}

namespace {

// Applies one SGR sequence's parameters ("38;5;16", "0", ...) to `look`.
void ApplySgr(const std::string& params, PaneCell& look) {
  std::vector<int> p;
  size_t start = 0;
  while (start <= params.size()) {
    size_t end = params.find_first_of(";:", start);
    if (end == std::string::npos) end = params.size();
    p.push_back(end > start ? std::atoi(params.substr(start, end - start).c_str()) : 0);
    start = end + 1;
  }
  for (size_t i = 0; i < p.size(); ++i) {
    const int v = p[i];
    if (v == 0) {
      look = PaneCell();
    } else if (v == 1) {
      look.bold = true;
    } else if (v == 22) {
      look.bold = false;
    } else if (v == 5) {
      look.blink = true;
    } else if (v == 25) {
      look.blink = false;
    } else if (v == 7) {
      look.reverse = true;
    } else if (v == 27) {
      look.reverse = false;
    } else if ((v == 38 || v == 48) && i + 2 < p.size() && p[i + 1] == 5) {
      (v == 38 ? look.fg : look.bg) = p[i + 2];
      i += 2;
    } else if ((v == 38 || v == 48) && i + 4 < p.size() && p[i + 1] == 2) {
      (v == 38 ? look.fg : look.bg) = p[i + 2] << 16 | p[i + 3] << 8 | p[i + 4];
      i += 4;
    } else if (v >= 30 && v <= 37) {
      look.fg = v - 30;
    } else if (v >= 90 && v <= 97) {
      look.fg = v - 90 + 8;
    } else if (v == 39) {
      look.fg = -1;
    } else if (v >= 40 && v <= 47) {
      look.bg = v - 40;
    } else if (v >= 100 && v <= 107) {
      look.bg = v - 100 + 8;
    } else if (v == 49) {
      look.bg = -1;
    }
  }
}

}  // namespace

std::vector<std::vector<PaneCell>> Tmux::Cells(bool whole_rows) {
  const std::string text = Capture(true, whole_rows);
  std::vector<std::vector<PaneCell>> rows(1);
  PaneCell look;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      rows.emplace_back();
      ++i;
    } else if (c == 0x1B && i + 1 < text.size() && text[i + 1] == '[') {
      const size_t end = text.find_first_of("ABCDEFGHJKSTfmhlr", i + 2);
      if (end == std::string::npos) break;
      if (text[end] == 'm') ApplySgr(text.substr(i + 2, end - i - 2), look);
      i = end + 1;
    } else {
      size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
      PaneCell cell = look;
      cell.ch = text.substr(i, length);
      rows.back().push_back(cell);
      i += length;
    }
  }
  for (auto& row : rows) row.resize(std::max<size_t>(row.size(), 80), PaneCell());
  return rows;
}

std::string Tmux::Line(int row) {
  const std::string screen = Capture();
  size_t start = 0;
  for (int r = 1; r < row; ++r) {
    start = screen.find('\n', start);
    if (start == std::string::npos) return "";
    ++start;
  }
  const size_t end = screen.find('\n', start);
  return screen.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool Tmux::WaitFor(const std::string& text, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (Capture().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

bool Tmux::WaitForGone(const std::string& text, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (Capture().find(text) == std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

void Tmux::Resize(int width, int height) {
  Run("resize-window -t t -x " + std::to_string(width) + " -y " + std::to_string(height));
}

std::string Tmux::Display(const std::string& format) {
  std::string out = Run("display-message -p -t t " + Quote(format));
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

void Tmux::SetOption(const std::string& option) {
  Run("set-option -g " + option);
}

int Tmux::PanePid() {
  return std::atoi(Run("display-message -p -t t '#{pane_pid}'").c_str());
}

int Tmux::ChildPid() {
  const std::string out = Shell("pgrep -P " + std::to_string(PanePid()) + " | head -n 1");
  return out.empty() ? -1 : std::atoi(out.c_str());
}

void ExpectTerminalRestored(Tmux& tmux, const std::string& gone) {
  EXPECT_TRUE(tmux.WaitFor(" baud;")) << tmux.Capture();  // stty has printed
  const std::string screen = tmux.Capture();
  EXPECT_NE(screen.find(" icanon "), std::string::npos) << screen;
  EXPECT_NE(screen.find(" echo "), std::string::npos) << screen;
  EXPECT_EQ(screen.find(gone), std::string::npos) << screen;
}

KorvaneInTmux::KorvaneInTmux(const std::string& wrapper) {
  CopyShippedFiles(dir);
  tmux = std::make_unique<Tmux>(wrapper + RunDir() + "/korvane" + kAfter, dir.path());
}

void KorvaneInTmux::ToMenu() {
  ASSERT_TRUE(tmux->WaitFor("The flashing brackets")) << tmux->Capture();
  tmux->SendText("x");
  ASSERT_TRUE(tmux->WaitFor("Beep Sounds are ON")) << tmux->Capture();
}

void QuitAtTheMenu(Tmux& tmux, const std::string& yes) {
  tmux.SendKeys("F10");
  ASSERT_TRUE(tmux.WaitFor("Are you sure you wish to exit"));
  tmux.SendText(yes);
  ASSERT_TRUE(tmux.WaitFor("EXIT=0", 10)) << tmux.Capture();
}

void FindElement(Tmux& tmux, const std::string& by, const std::string& what) {
  tmux.SendText("2");
  ASSERT_TRUE(tmux.WaitFor("Find Data by:")) << tmux.Capture();
  tmux.SendText(by);
  ASSERT_TRUE(tmux.WaitFor(by == "1" ? "Enter the element name to find:"
                                     : "Enter element atomic number to find:"))
      << tmux.Capture();
  if (what.empty()) return;
  tmux.SendText(what);
  tmux.SendKeys("Enter");
}

void BackFromFound(Tmux& tmux) {
  tmux.SendKeys("Escape");
  ASSERT_TRUE(tmux.WaitFor("Find Data by:")) << tmux.Capture();
  tmux.SendKeys("Escape");
  ASSERT_TRUE(tmux.WaitFor("Beep Sounds are ON")) << tmux.Capture();
}

void ChooseRange(Tmux& tmux, const std::string& low, const std::string& high) {
  ASSERT_TRUE(tmux.WaitFor("Select the lowest")) << tmux.Capture();
  tmux.SendText(low);
  tmux.SendKeys("Enter");
  ASSERT_TRUE(tmux.WaitFor("Select highest")) << tmux.Capture();
  tmux.SendText(high);
  tmux.SendKeys("Enter");
}

void StartQuiz(Tmux& tmux, const std::string& kind, const std::string& low,
               const std::string& high) {
  tmux.SendText("3");
  ASSERT_TRUE(tmux.WaitFor("Quiz Data by:")) << tmux.Capture();
  tmux.SendText(kind);
  ChooseRange(tmux, low, high);
}

void KorvaneInTmux::Leave() {
  ASSERT_NO_FATAL_FAILURE(QuitAtTheMenu(*tmux));
  ExpectTerminalRestored(*tmux, "Tessivar");
  EXPECT_FALSE(dir.Exists("Table1.chm"));
}

}  // namespace testing_support
