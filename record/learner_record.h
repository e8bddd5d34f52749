// The learner's record: what the quiz asked and what was answered, and which element screens
// were shown. The system's screens tell it; it keeps nothing itself, but hands it to the
// recorder the program was started with (none: nothing is kept), and it never stops or slows
// a screen.
#pragma once

#include <string>

namespace record {

enum class Kind { Name, Number, Symbol };
const char* KindName(Kind kind);  // "name", "number", "symbol"

struct Element {
  int number = 0;
  std::string symbol, name;
};

class Recorder {
 public:
  virtual ~Recorder() = default;
  virtual void Answer(const Element& element, Kind given, Kind asked, const std::string& typed,
                      bool right) = 0;
  virtual void Shown(const Element& element, const char* how) = 0;
  // The next element for a quiz turn given `given`, from `low` to `high`, by the review
  // schedule where review is asked for; 0 to pick as before.
  virtual int ReviewPick(int low, int high, Kind given) = 0;
};

// The recorder of this run (nullptr: none).
void UseRecorder(Recorder* recorder);

// What the screens tell.
void Answer(const Element& element, Kind given, Kind asked, const std::string& typed, bool right);
void Shown(const Element& element, const char* how);  // how: "find", "sequential", "random"
int ReviewPick(int low, int high, Kind given);

}  // namespace record
