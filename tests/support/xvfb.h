// An X server of the test's own (Xvfb), for the window front end.
#pragma once

#include <sys/types.h>

#include <string>

namespace testing_support {

class Xvfb {
 public:
  Xvfb();   // on a display of its own; running() says whether it came up
  ~Xvfb();  // and it ends
  bool running() const { return running_; }
  std::string display() const { return ":" + std::to_string(display_); }

 private:
  int display_ = 0;
  pid_t pid_ = -1;
  bool running_ = false;
};

}  // namespace testing_support
