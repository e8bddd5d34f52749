// The signals a front end answers: the ones that ask the program to end are noted for its
// next waiting point; a crash restores what it must at once and ends as the crash would.
#pragma once

#include <string>

namespace host {

// `emergency_restore` must be async-signal-safe (or null).
void InstallSignalHandlers(void (*emergency_restore)());
void RemoveSignalHandlers();

// The file the handlers remove before the process ends in them (a crash, a second request to
// end); "" for none.
void SetFileToRemove(const std::string& path);

// The requests to end held back, across the replacing of the program by another: the next
// program takes them once its handlers are in place (InstallSignalHandlers lets them in).
void BlockEndSignals();

// For tests that must act at an exact moment: stops the process (SIGSTOP) at the point
// named by the setting TESSIVAR_TEST_PAUSE, until it is continued. Only in the tests' own
// copies of the programs, which allow it first; elsewhere the setting is never read.
void AllowTestPauses();
void PauseForTest(const char* point);

int PendingEndSignal();  // SIGTERM, SIGHUP, SIGQUIT or SIGINT; 0 for none
void SetPendingEndSignal(int signal);
int WakeFd();  // readable when a signal came; drain it with DrainWake
void DrainWake();
bool TakeResize();             // SIGWINCH (or SIGCONT) came since the last call
bool TakeContinue();           // SIGCONT came since the last call
bool TakeScreenshotRequest();  // SIGUSR1 came since the last call

}  // namespace host
