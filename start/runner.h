// Running a program of the system on the real front end.
#pragma once

#include <functional>

namespace start {

// Runs `entry` on a virtual PC on this process's terminal (or in a window, by the setting
// TESSIVAR_FRONTEND) and returns the exit code for main. The adapter comes from the setting
// TESSIVAR_ADAPTER. Standard input or output not being a terminal, or an unknown adapter,
// ends it with a message and code 2 before anything else happens. A signal that ended the
// program is raised again once the terminal is restored, so that the shell sees it.
int RunOnFrontEnd(const std::function<int()>& entry);

}  // namespace start
