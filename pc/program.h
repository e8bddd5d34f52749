// What a program of the system leaves to be said after it has ended.
#pragma once

#include <functional>
#include <string>

#include "host/host.h"
#include "pc/adapter.h"

namespace pc {

// Text for the user that can only be read once the terminal is restored (a final error
// report): printed on standard error at the very end.
void ReportAfterExit(const std::string& text);
const std::string& PendingReport();
// Forgets the report once it has been shown (where one process runs the programs again).
void ClearPendingReport();

}  // namespace pc
