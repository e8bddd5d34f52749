// The runtime's own state: the colours in force and where the cursor logically stands.
#pragma once

#include <cstdint>

namespace console {

struct State {
  int foreground = 7, background = 0;
  bool pending_wrap = false;  // a write filled the last column of row 24 or 25
  uint32_t last_clock_read = 0xFFFFFFFF;
};

State& state();

}  // namespace console
