// A terminal of the test's own: a program on a pty whose other side the test reads, answers
// and stalls as a terminal would.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testing_support {

// Signals `pid` only where it is a process of ours (never 0, -1 or another group); false
// where it is not.
bool SignalProcess(pid_t pid, int signal);

class PtyProgram {
 public:
  // Starts `program` in `directory` on a new pty of 80 x 25 with TERM=`term`, the sound off
  // and no multiplexer named; `env` adds NAME=value settings.
  PtyProgram(const std::string& program, const std::string& directory,
             const std::vector<std::string>& env = {}, const std::string& term = "xterm-256color");
  ~PtyProgram();  // the program killed if it still runs

  pid_t pid() const { return pid_; }
  // What the program has written so far.
  const std::string& output() const { return output_; }
  // Reads its output until `text` is in it (true) or `seconds` pass (false).
  bool ReadUntil(const std::string& text, double seconds);
  void ReadFor(double seconds);
  void Type(const std::string& bytes);  // as the terminal's keyboard (or its answers)
  // The terminal takes no more output (as a link that hangs), or takes it again.
  void StallOutput(bool stalled);
  // The bytes sent to the program that nobody has read yet.
  int UnreadInput();
  // The terminal's line is a shell's again: it echoes, and reads whole lines.
  bool InShellModes();
  // Waits for the end: the wait status, or -1 when it does not end within `seconds`.
  int Wait(double seconds);
  bool Signal(int signal) { return SignalProcess(pid_, signal); }

 private:
  int master_ = -1, slave_ = -1;  // the slave kept open, so the terminal outlives the program
  pid_t pid_ = -1;
  bool ended_ = false;
  std::string output_;
};

}  // namespace testing_support
