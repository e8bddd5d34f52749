/*
 * Turns signals into flags that ordinary code collects later. Each handler that lets the program
 * go on sets its flag and writes a byte to a pipe, so a loop waiting on WakeFd wakes, calls
 * DrainWake and then takes the flags. A first request to end is only recorded; a second one, or a
 * crash, runs the emergency function and removes the registered file from within the handler.
 */
#include "host/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace host {

namespace {

int g_wake_pipe[2] = {-1, -1};
// Holds the number of the signal that asked for the end, 0 for none.
volatile sig_atomic_t g_pending = 0;
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_continued = 0;
volatile sig_atomic_t g_screenshot = 0;
void (*g_emergency)() = nullptr;
char g_file_to_remove[4096];  // written only while the handlers cannot run
bool g_test_pauses = false;

// Async-signal-safe: the program's own file, if it is still a plain file.
void RemoveFile() {
  struct stat st {};
  if (g_file_to_remove[0] && ::lstat(g_file_to_remove, &st) == 0 && S_ISREG(st.st_mode)) {
    ::unlink(g_file_to_remove);
  }
}

void Wake() {
  const char byte = 0;
  // The write end does not block, so a full pipe cannot hang a handler; the byte is then dropped,
  // but those already there still wake the reader.
  if (g_wake_pipe[1] >= 0) (void)!::write(g_wake_pipe[1], &byte, 1);
}

void OnEnd(int sig) {
  if (g_pending != 0) {  // asked twice: the program did not get there; end now
    // _exit runs no destructors or atexit functions, so the cleaning up is done here by hand. The
    // status follows the shell's custom: SIGTERM, 15, gives 143.
    if (g_emergency) g_emergency();
    RemoveFile();
    ::_exit(128 + sig);
  }
  g_pending = sig;
  Wake();
}

// The signal raised again is blocked until this handler returns; the default action then ends the
// process, so its parent sees the real signal.
void OnCrash(int sig) {
  if (g_emergency) g_emergency();
  RemoveFile();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void OnResize(int) {
  g_resized = 1;
  Wake();
}

void OnContinue(int) {
  g_continued = 1;
  // The terminal may have changed size while the process was stopped, so a resize is reported too.
  g_resized = 1;
  Wake();
}

void OnScreenshot(int) {
  g_screenshot = 1;
  Wake();
}

const int kEndSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT};
const int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

sigset_t EndSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kEndSignals) sigaddset(&set, sig);
  return set;
}

}  // namespace

void BlockEndSignals() {
  // A blocked signal stays pending, and both the mask and pending signals survive exec, so a
  // request made meanwhile is delayed, not lost.
  const sigset_t set = EndSignals();
  ::sigprocmask(SIG_BLOCK, &set, nullptr);
}

void SetFileToRemove(const std::string& path) {
  const sigset_t set = EndSignals();
  // The earlier mask is put back rather than the signals unblocked, so a caller that already held
  // them blocked keeps them so.
  sigset_t old;
  ::sigprocmask(SIG_BLOCK, &set, &old);
  const size_t length = std::min(path.size(), sizeof g_file_to_remove - 1);
  std::memcpy(g_file_to_remove, path.data(), length);
  g_file_to_remove[length] = '\0';
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
}

void AllowTestPauses() {
  g_test_pauses = true;
}

void PauseForTest(const char* point) {
  if (!g_test_pauses) return;
  const char* setting = std::getenv("TESSIVAR_TEST_PAUSE");
  // SIGSTOP holds the whole process at this point until something sends SIGCONT.
  if (setting != nullptr && std::strcmp(setting, point) == 0) ::raise(SIGSTOP);
}

void InstallSignalHandlers(void (*emergency_restore)()) {
  // The function and the pipe are set before any handler is installed, as the handlers use both.
  g_emergency = emergency_restore;
  // A second call keeps the first pipe, so a descriptor got from WakeFd stays good. Without a pipe
  // the flags still work, but nothing wakes the reader.
  if (g_wake_pipe[0] < 0 && ::pipe2(g_wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    g_wake_pipe[0] = g_wake_pipe[1] = -1;
  }
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = OnEnd;
  for (int sig : kEndSignals) ::sigaction(sig, &sa, nullptr);
  sa.sa_handler = OnResize;
  ::sigaction(SIGWINCH, &sa, nullptr);
  sa.sa_handler = OnContinue;
  ::sigaction(SIGCONT, &sa, nullptr);
  sa.sa_handler = OnScreenshot;
  ::sigaction(SIGUSR1, &sa, nullptr);
  sa.sa_handler = OnCrash;
  // The default action is back as soon as OnCrash starts, so a fault of the same kind inside it
  // ends the process instead of entering it again.
  sa.sa_flags = SA_RESETHAND;
  for (int sig : kCrashSignals) ::sigaction(sig, &sa, nullptr);
  // Requests held back across the start of this program (see BlockEndSignals) come now.
  const sigset_t set = EndSignals();
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void RemoveSignalHandlers() {
  for (int sig : kEndSignals) ::signal(sig, SIG_DFL);
  for (int sig : kCrashSignals) ::signal(sig, SIG_DFL);
  for (int sig : {SIGWINCH, SIGCONT, SIGUSR1}) ::signal(sig, SIG_DFL);
}

int PendingEndSignal() {
  return g_pending;
}

void SetPendingEndSignal(int signal) {
  g_pending = signal;
}

int WakeFd() {
  return g_wake_pipe[0];
}

void DrainWake() {
  char drain[64];
  // The read end does not block, so the loop stops once the pipe is empty. Drain before taking the
  // flags: a signal arriving after the drain leaves a new byte and wakes the reader again.
  while (g_wake_pipe[0] >= 0 && ::read(g_wake_pipe[0], drain, sizeof drain) > 0) {
  }
}

bool TakeResize() {
  const bool resized = g_resized != 0;
  g_resized = 0;
  return resized;
}

bool TakeContinue() {
  const bool continued = g_continued != 0;
  g_continued = 0;
  return continued;
}

bool TakeScreenshotRequest() {
  const bool wanted = g_screenshot != 0;
  g_screenshot = 0;
  return wanted;
}

}  // namespace host
