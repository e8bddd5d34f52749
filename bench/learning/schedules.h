// The schedules a simulated learner is quizzed by: the anchors every study of spaced
// repetition compares with, and the program's own review schedule.
#pragma once

#include <cstdint>
#include <memory>

#include "record/facts.h"

namespace bench {

class Schedule {
 public:
  virtual ~Schedule() = default;
  virtual int Choose(int64_t now) = 0;  // an element, 1 to 118
  virtual void Take(const record::Review& review) = 0;
};

// random: as the quiz picks by default. leitner: boxes of 1, 2, 4, 8 and 16 days for the
// element, a miss back to the first. sm2: SuperMemo 2 for the element, a miss asked again
// after two other turns until it is right. fsrs: FSRS-6's defaults for each fact, due at 0.9,
// a miss asked again after two other turns. review: the program's own.
enum class Kind { Random, Leitner, Sm2, Fsrs, Review };
inline constexpr Kind kKinds[] = {Kind::Random, Kind::Leitner, Kind::Sm2, Kind::Fsrs, Kind::Review};
const char* KindName(Kind kind);
std::unique_ptr<Schedule> MakeSchedule(Kind kind, uint64_t seed);

}  // namespace bench
