#include "tests/support/session.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace testing_support {

namespace {

// The programs the tests run keep no learner's record (in the home folder of whoever runs
// the tests) unless a test asks for one with a file of its own.
const bool kNoRecord = ::setenv("TESSIVAR_RECORD", "off", 0) == 0;

}  // namespace

TempDir::TempDir() {
  std::string pattern = std::filesystem::temp_directory_path().string() + "/tessivar-test-XXXXXX";
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

void TempDir::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + File(name));
}

std::string TempDir::Read(const std::string& name) const {
  std::ifstream in(File(name), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool TempDir::Exists(const std::string& name) const {
  struct stat st {};
  return ::stat(File(name).c_str(), &st) == 0;
}

std::string RunDir() {
  return TESSIVAR_TEST_RUN_DIR;
}

std::string HookedRunDir() {
  return TESSIVAR_TEST_HOOKED_DIR;
}

Session::Session(pc::AdapterKind adapter, host::WallTime start) : host(start) {
  machine_ = std::make_unique<pc::Machine>(host, adapter);
  machine_->dos().SetDirectory(dir.path());
  pc::SetCurrentMachine(machine_.get());
}

Session::~Session() {
  pc::SetCurrentMachine(nullptr);
}

void CopyShippedFiles(const TempDir& dir) {
  for (const char* name : {"Table1bk.chm", "ELMNT.PCL"}) {
    std::filesystem::copy_file(RunDir() + "/" + name, dir.File(name),
                               std::filesystem::copy_options::overwrite_existing);
  }
}

void Session::AddShippedFiles() {
  CopyShippedFiles(dir);
}

void Session::Register(const std::string& name, std::function<int()> entry) {
  programs_[name] = std::move(entry);
}

void Session::AddProgram(const std::string& name, std::function<int()> entry) {
  dir.Write(name, "");
  ::chmod(dir.File(name).c_str(), 0755);
  Register(name, std::move(entry));
}

RunResult Session::Run(std::function<int()> entry) {
  RunResult result = RunPrograms(std::move(entry));
  if (result.kind == RunResult::Exited || result.kind == RunResult::Signalled) {
    machine_->dos().RemoveProgramFiles();  // as the runner does at every end
  }
  return result;
}

RunResult Session::RunPrograms(std::function<int()> entry) {
  RunResult result;
  for (;;) {
    try {
      result.exit_code = entry();
      result.kind = RunResult::Exited;
      return result;
    } catch (const host::HeadlessEnd& end) {
      result.kind = end.kind == host::HeadlessEnd::ScriptEnded ? RunResult::ScriptEnded
                    : end.kind == host::HeadlessEnd::Stopped   ? RunResult::Stopped
                                                               : RunResult::Timeout;
      result.message = end.message;
      return result;
    } catch (const host::HeadlessExec& exec) {
      const std::string name = std::filesystem::path(exec.path).filename().string();
      auto it = programs_.find(name);
      if (it == programs_.end()) {
        result.kind = RunResult::ExecFailed;
        result.message = "no program registered for " + exec.path;
        return result;
      }
      machine_->dos().Reset();  // the new program starts with no files open
      entry = it->second;
    } catch (const pc::ProgramEnd& end) {
      result.kind = RunResult::Exited;
      result.exit_code = end.code;
      return result;
    } catch (const pc::SignalEnd& signal) {
      result.kind = RunResult::Signalled;
      result.exit_code = 128 + signal.signal;
      return result;
    }
  }
}

CommandResult RunAsAnotherUser(const std::string& command) {
  CommandResult result;
  int out[2];
  if (::pipe(out) != 0) return result;
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(out[1], STDERR_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    constexpr uid_t kNobody = 65534;
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
      ::_exit(126);
    }
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  if (child < 0) {
    ::close(out[0]);
    return result;
  }
  char buffer[4096];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
    result.output.append(buffer, size_t(n));
  ::close(out[0]);
  int status = 0;
  if (::waitpid(child, &status, 0) == child && WIFEXITED(status))
    result.status = WEXITSTATUS(status);
  return result;
}

CommandResult RunCommand(const std::string& command) {
  CommandResult result;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    result.output.append(buffer, n);
  const int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

bool Within(double seconds, const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace testing_support
