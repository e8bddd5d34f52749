// Loaded into a program (LD_PRELOAD) to stand in for a Linux virtual console: GIO_CMAP gives
// the colour map of a console set with setvtrgb (its colour n is 0x10 * n in red, 0x20 in
// green and 0x30 in blue); every other ioctl goes on to the C library.
#include <dlfcn.h>
#include <linux/kd.h>

#include <cstdarg>

extern "C" int ioctl(int fd, unsigned long request, ...) {
  va_list args;
  va_start(args, request);
  void* argument = va_arg(args, void*);
  va_end(args);
  if (request == GIO_CMAP) {
    auto* map = static_cast<unsigned char*>(argument);
    for (int n = 0; n < 16; ++n) {
      map[n * 3] = static_cast<unsigned char>(0x10 * n);
      map[n * 3 + 1] = 0x20;
      map[n * 3 + 2] = 0x30;
    }
    return 0;
  }
  using Ioctl = int (*)(int, unsigned long, void*);
  static const auto next = reinterpret_cast<Ioctl>(dlsym(RTLD_NEXT, "ioctl"));
  return next(fd, request, argument);
}
