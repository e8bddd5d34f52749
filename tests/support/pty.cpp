/*
 * Runs a program as the leader of a session on a new pseudo-terminal, with the test holding both
 * ends. Output is gathered only while ReadUntil or ReadFor runs, so a test reads before it looks
 * at output(). The line's modes, unread input and flow control are reached through the slave end.
 */
#include "tests/support/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace testing_support {

bool SignalProcess(pid_t pid, int signal) {
  // To kill, 0 and negative numbers mean process groups or every process, and -1 is also what pid_
  // holds before the fork.
  if (pid <= 1 || pid == ::getpid()) return false;
  return ::kill(pid, signal) == 0;
}

PtyProgram::PtyProgram(const std::string& program, const std::string& directory,
                       const std::vector<std::string>& env, const std::string& term) {
  winsize size{25, 80, 0, 0};
  if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error("openpty failed");
  }
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::setsid();
    ::ioctl(slave_, TIOCSCTTY, 0);
    for (int fd = 0; fd < 3; ++fd) ::dup2(slave_, fd);
    if (::chdir(directory.c_str()) != 0) ::_exit(127);
    ::setenv("TERM", term.c_str(), 1);
    ::unsetenv("TMUX");
    ::unsetenv("STY");
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // putenv keeps the pointer itself, so the strings must stay alive until the exec; they belong
    // to the caller's vector.
    for (const std::string& setting : env) ::putenv(const_cast<char*>(setting.c_str()));
    ::execl(program.c_str(), program.c_str(), nullptr);
    ::_exit(127);
  }
}

PtyProgram::~PtyProgram() {
  // A child that Wait has reaped is left alone, since its pid may by now belong to another
  // process.
  if (!ended_ && Signal(SIGKILL)) ::waitpid(pid_, nullptr, 0);
  ::close(master_);
  ::close(slave_);
}

bool PtyProgram::ReadUntil(const std::string& text, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // The whole output is searched, so text read earlier counts at once and text split between two
  // reads is still found.
  while (output_.find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() >= until) return false;
    pollfd fd{master_, POLLIN, 0};
    if (::poll(&fd, 1, 10) <= 0) continue;
    char buffer[65536];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n > 0) output_.append(buffer, size_t(n));
  }
  return true;
}

void PtyProgram::ReadFor(double seconds) {
  ReadUntil(std::string(1, '\0') + "never", seconds);
}

void PtyProgram::Type(const std::string& bytes) {
  (void)!::write(master_, bytes.data(), bytes.size());
}

void PtyProgram::StallOutput(bool stalled) {
  ::tcflow(slave_, stalled ? TCOOFF : TCOON);
}

int PtyProgram::UnreadInput() {
  int n = 0;
  return ::ioctl(slave_, FIONREAD, &n) == 0 ? n : -1;
}

bool PtyProgram::InShellModes() {
  termios modes{};
  return ::tcgetattr(slave_, &modes) == 0 && (modes.c_lflag & ICANON) && (modes.c_lflag & ECHO);
}

int PtyProgram::Wait(double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      ended_ = true;
      // This is the raw wait status, not the exit code: on Linux, exit code 1 comes as 256.
      return status;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return -1;
}

}  // namespace testing_support
