// The real machine's clocks, as the front ends start theirs.
#pragma once

#include <cstdint>

#include "host/host.h"

namespace host {

uint64_t MonotonicMicros();
WallTime LocalWallTime();

}  // namespace host
