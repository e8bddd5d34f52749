// The schedules a simulated learner is quizzed by: the anchors every study of spaced
// repetition compares with, the program's own review schedule, and an oracle that knows the
// learner's true memory and the day of the test.
#pragma once

#include <cstdint>
#include <memory>

#include "bench/learning/learners.h"
#include "record/facts.h"

namespace bench {

class Schedule {
 public:
  virtual ~Schedule() = default;
  virtual int Choose(int64_t now) = 0;  // an element of the range
  virtual void Take(const record::Review& review) = 0;
  // The chance of recall it would show the learner for `fact` (-1: none).
  virtual double Chance(const record::Fact&, int64_t) const { return -1; }
};

// random: as the quiz picks by default. leitner: boxes of 1, 2, 4, 8 and 16 days for the
// element, a miss back to the first. sm2: SuperMemo 2 for the element, a miss asked again
// after two other turns until it is right. fsrs: FSRS-6's defaults for each fact, due at 0.9,
// a miss asked again after two other turns. review: the program's own. oracle: the element
// whose asking now, and up to three times more in the turns that follow, adds most to the
// learner's true recall on the day of the test for each turn it takes.
enum class Kind { Random, Leitner, Sm2, Fsrs, Review, Oracle };
inline constexpr Kind kKinds[] = {Kind::Random, Kind::Leitner, Kind::Sm2,
                                  Kind::Fsrs,   Kind::Review,  Kind::Oracle};
const char* KindName(Kind kind);

// What a schedule is told: the quiz's range, and for the oracle the learner and the test.
struct Setting {
  int low = 1, high = record::kElements;
  const Learner* learner = nullptr;
  int64_t test_at = 0;
};
std::unique_ptr<Schedule> MakeSchedule(Kind kind, uint64_t seed, const Setting& setting);

}  // namespace bench
