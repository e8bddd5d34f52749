#include "host/clock.h"

#include <ctime>

namespace host {

uint64_t MonotonicMicros() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return uint64_t(t.tv_sec) * 1000000 + uint64_t(t.tv_nsec) / 1000;
}

WallTime LocalWallTime() {
  timespec real{};
  ::clock_gettime(CLOCK_REALTIME, &real);
  std::tm local{};
  ::localtime_r(&real.tv_sec, &local);
  return WallTime{local.tm_year + 1900,
                  local.tm_mon + 1,
                  local.tm_mday,
                  local.tm_hour,
                  local.tm_min,
                  local.tm_sec,
                  int(real.tv_nsec / 10000000)};
}

}  // namespace host
