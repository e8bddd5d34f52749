/*
 * Starts an Xvfb server as a child process and takes the appearance of its socket as the sign that
 * it is up, waiting about five seconds at most. The destructor ends the server and reaps it.
 */
#include "tests/support/xvfb.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "tests/support/pty.h"

namespace testing_support {

Xvfb::Xvfb() {
  // The pid picks a display from 100 to 899: 4711 gives 811.
  display_ = 100 + ::getpid() % 800;
  pid_ = ::fork();
  if (pid_ == 0) {
    const std::string d = ":" + std::to_string(display_);
    ::execlp("Xvfb", "Xvfb", d.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
    ::_exit(127);
  }
  const std::string socket = "/tmp/.X11-unix/X" + std::to_string(display_);
  for (int i = 0; i < 200 && !std::filesystem::exists(socket); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  running_ = std::filesystem::exists(socket);
}

Xvfb::~Xvfb() {
  if (SignalProcess(pid_, SIGTERM)) ::waitpid(pid_, nullptr, 0);
}

}  // namespace testing_support
