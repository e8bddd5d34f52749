// A whole program run on the headless host in a temporary folder of its own.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "host/headless/headless_host.h"
#include "pc/machine.h"

namespace testing_support {

struct RunResult {
  enum Kind { Exited, ScriptEnded, Stopped, Timeout, ExecFailed, Signalled } kind = Exited;
  int exit_code = -1;
  std::string message;
  bool exited(int code) const { return kind == Exited && exit_code == code; }
  bool waiting() const { return kind == ScriptEnded; }
};

// A private temporary folder, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;

 private:
  std::string path_;
};

class Session {
 public:
  explicit Session(pc::AdapterKind adapter = pc::AdapterKind::Vga,
                   host::WallTime start = host::WallTime{1994, 3, 15, 10, 30, 0, 0});
  ~Session();

  host::HeadlessHost host;
  TempDir dir;
  pc::Machine& machine() { return *machine_; }

  // Copies the shipped data files of the build into the folder.
  void AddShippedFiles();
  // A program the exec of `name` (the host file name, without .exe) starts in-process.
  void Register(const std::string& name, std::function<int()> entry);
  // The same, with the program's file in the folder, where the exec finds it.
  void AddProgram(const std::string& name, std::function<int()> entry);
  RunResult Run(std::function<int()> entry);

 private:
  RunResult RunPrograms(std::function<int()> entry);
  std::unique_ptr<pc::Machine> machine_;
  std::map<std::string, std::function<int()>> programs_;
};

// The folder of the build's ready-to-run files.
std::string RunDir();
// The folder of the programs' copies that stop where TESSIVAR_TEST_PAUSE says.
std::string HookedRunDir();
// Copies the shipped data files of the build into `dir`.
void CopyShippedFiles(const TempDir& dir);

// What a command (run by sh) wrote and its exit status (-1: it could not be run, or did not
// exit).
struct CommandResult {
  std::string output;
  int status = -1;
};
// Its standard output.
CommandResult RunCommand(const std::string& command);
// Its standard output and error, run as a user whom the files' permissions bind: nobody where
// the test runs as root, else the test's own user.
CommandResult RunAsAnotherUser(const std::string& command);

// Whether `done()` comes true within `seconds` (asked every 5 ms): a wait for an event, never a
// fixed sleep.
bool Within(double seconds, const std::function<bool()>& done);

}  // namespace testing_support
