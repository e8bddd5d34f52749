// The signals a front end answers: the ones that ask the program to end are noted for its
// next waiting point; a crash restores what it must at once and ends as the crash would.
#pragma once

namespace host {

// `emergency_restore` must be async-signal-safe (or null).
void InstallSignalHandlers(void (*emergency_restore)());
void RemoveSignalHandlers();

int PendingEndSignal();  // SIGTERM, SIGHUP, SIGQUIT or SIGINT; 0 for none
void SetPendingEndSignal(int signal);
int WakeFd();  // readable when a signal came; drain it with DrainWake
void DrainWake();
bool TakeResize();             // SIGWINCH (or SIGCONT) came since the last call
bool TakeContinue();           // SIGCONT came since the last call
bool TakeScreenshotRequest();  // SIGUSR1 came since the last call

}  // namespace host
