// Simulated learners of the elements: each keeps, for every fact, a memory of its own kind,
// answers right with the chance its memory gives (or a guess), and learns from every answer
// shown. Some of them were not looked at when the review schedule was made (held out): they
// check it as learners it has never met would.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "record/facts.h"

namespace bench {

class Learner {
 public:
  virtual ~Learner() = default;
  // The chance of answering `fact` right at `at` (seconds since 1970).
  virtual double Recall(const record::Fact& fact, int64_t at) const = 0;
  // The fact was asked and answered, then shown with its right answer.
  virtual void Learn(const record::Review& review) = 0;
  // What Recall(fact, later) would be after Learn of each of `reviews` (all of `fact`, in
  // order), the learner left as it is.
  virtual double RecallAfter(const record::Fact& fact, const std::vector<record::Review>& reviews,
                             int64_t later) const = 0;
};

// How a learner's memory of one fact works.
// fsrs5: FSRS-5's default learner (its published default weights). fsrs5-weak: the same,
// whose first exposure holds a tenth as long. growing: memory that fades exponentially (a day
// at the first exposure) and trebles with every right answer whatever the gap; a miss halves
// it. act-r: Pavlik and Anderson's (2005) activation model, whose decay grows with the
// memory's strength at each practice (the spacing effect), with their fitted parameters, for a
// learner a little better than their average student (b = 0.7) and for a weak one (b = 0).
// half-life: half-life regression (Settles and Meeder 2016): the half-life a power of two in
// the counts of right and wrong answers, whatever the gaps (no spacing effect). across-days:
// memory that grows only with a right answer on a later day (see learners.cpp).
enum class Memory { Fsrs5, Fsrs5Weak, Growing, ActR, ActRWeak, HalfLife, AcrossDays };
// What the learner brings: nothing; the number and symbol of the first twenty elements and of
// the common metals; everything; a third of the elements, scattered; or nothing, but a guess
// at what is asked (a symbol from the name's letters one time in four, a number one in thirty).
enum class Prior { None, FirstTwenty, Everything, ScatteredThird, Guesses };

struct LearnerProfile {
  const char* name;
  Memory memory;
  Prior prior;
  bool held_out;  // not looked at when the schedule was made
};
extern const std::vector<LearnerProfile> kLearners;

std::unique_ptr<Learner> MakeLearner(const LearnerProfile& profile, uint64_t seed);

}  // namespace bench
