// XITPRGM: the only way out of KORVANE, through the confirmation dialog, and the switch of
// the Print Screen key.
#pragma once

// Asks whether to leave; returns only when the learner declines. On "Y" the exit path runs
// and the program ends with exit code 0.
void ExitDialog();
void PrintScreenOff();
void PrintScreenOn();

// Ends the program after an error (the end of the program-error path): Print Screen on, the
// working copy removed, a report for after the terminal is restored, exit code 1.
[[noreturn]] void EndAfterError(int number);
// The same when the learner chose to quit at an error's retry prompt.
[[noreturn]] void QuitAfterError(int number);
// Removes the working copy without going through the error trap (for the ends above and
// for a signal).
void RemoveWorkingCopyQuietly();
