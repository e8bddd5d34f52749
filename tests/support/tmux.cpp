#include "tests/support/tmux.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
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
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  if (!pipe) throw std::runtime_error("popen failed");
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0)
    out.append(buffer.data(), n);
  return out;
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

std::string Tmux::Capture(bool escapes) {
  return Run(std::string("capture-pane -p -t t") + (escapes ? " -e" : ""));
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

}  // namespace testing_support
