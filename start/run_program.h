// One program of the system run to its end on a virtual PC over a host.
#pragma once

#include <functional>
#include <string>

#include "host/host.h"
#include "pc/adapter.h"

namespace start {

struct Outcome {
  int code = 0;          // the program's exit code
  int signal = 0;        // the signal that ended it, or 0
  std::string failure;   // an internal error's message, or ""
  std::string replaced;  // the program that takes its place (host::Replaced), or ""
};

// Runs `entry` on a new virtual PC with `adapter` over `host`, with the keys the program
// before it left in its keyboard buffer, and removes the program's own files at its end.
Outcome RunProgram(host::Host& host, pc::AdapterKind adapter, const std::function<int()>& entry);

}  // namespace start
