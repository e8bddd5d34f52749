// The window front end lives in a module of its own (modules/tessivar-window.so beside the
// programs), loaded only when a window is asked for: a session in the terminal never loads
// SDL's video and the libraries under it.
#pragma once

#include <memory>
#include <string>

#include "host/host.h"

namespace host {

// The window, or nullptr and why not (no module, no display, no font).
std::unique_ptr<Host> OpenWindow(std::string& error);

// The folder of the running program, where its modules are ("" if it cannot be told).
std::string ProgramFolder();

}  // namespace host
