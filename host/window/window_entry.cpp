// The entry of the window module (see host/modules.h).
#include <string>

#include "host/window/window_host.h"

extern "C" __attribute__((visibility("default"))) host::Host* tessivar_open_window(
    std::string* error) {
  return host::WindowHost::Open(*error).release();
}
