/*
 * Turns asynchronous signals into flags that the main loop reads when it is ready. A handler for
 * an end, resize, continue or screenshot signal stores its flag, then writes a byte to a pipe, so
 * a poll on the read end returns. The loop should drain the pipe before reading the flags, so that
 * a signal landing in between still leaves a byte to wake it. Crash signals bypass this and act at
 * once.
 */
#include "host/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <initializer_list>

namespace host {

namespace {

int g_wake_pipe[2] = {-1, -1};
volatile sig_atomic_t g_pending = 0;
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_continued = 0;
volatile sig_atomic_t g_screenshot = 0;
void (*g_emergency)() = nullptr;

void Wake() {
  const char byte = 0;
  // The pipe is non-blocking: when full, the write fails at once, and the unread bytes already
  // wake the reader.
  if (g_wake_pipe[1] >= 0) (void)!::write(g_wake_pipe[1], &byte, 1);
}

void OnEnd(int sig) {
  if (g_pending != 0) {  // asked twice: the program did not get there; end now
    // _exit skips atexit handlers and destructors; SIGINT (2) gives status 130.
    if (g_emergency) g_emergency();
    ::_exit(128 + sig);
  }
  g_pending = sig;
  Wake();
}

void OnCrash(int sig) {
  if (g_emergency) g_emergency();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void OnResize(int) {
  g_resized = 1;
  Wake();
}

void OnContinue(int) {
  g_continued = 1;
  g_resized = 1;
  Wake();
}

void OnScreenshot(int) {
  g_screenshot = 1;
  Wake();
}

const int kEndSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT};
const int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

}  // namespace

void InstallSignalHandlers(void (*emergency_restore)()) {
  g_emergency = emergency_restore;
  // A repeated install keeps the existing pipe, so a descriptor from WakeFd stays valid.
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
  // A repeat of the same fault inside the emergency restore then ends the process instead of
  // re-entering OnCrash.
  sa.sa_flags = SA_RESETHAND;
  for (int sig : kCrashSignals) ::sigaction(sig, &sa, nullptr);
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
