// Which element the quiz asks next when review is asked for: the one whose asking now adds
// most to what the learner will still recall a week from now.
//
// The learner's memory is not assumed: the schedule keeps a set of kinds of learner (FSRS-6
// with a first exposure that holds as FSRS's average learner's does or much less, forgetting
// as a power law or nearly as fast as an exponential, a right answer on the same day
// strengthening the memory as FSRS says or several times more; and memories that grow with
// every right answer whatever the gap) and weighs them by how well
// each foretold this learner's own answers, right or wrong (their likelihood). A question's
// worth is, under each kind, the chance of recall at the horizon after it (right or wrong, as
// likely as the kind says) less the chance without it; an element never asked is worth what a
// first exposure gives. The kinds' worths are added in their weights.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "record/facts.h"

namespace record {

// A kind of learner: FSRS-6 with its first exposure, forgetting curve and same-day answers
// changed; or, where `growth` is set, a memory that fades exponentially from `first` days at
// the first exposure and grows `growth` times with every right answer whatever the gap (a miss
// halves it).
struct LearnerKind {
  double first = 1;     // the first exposure's stability, times FSRS's (or in days)
  double decay = 0;     // the forgetting curve's decay (FSRS-6's w20)
  double same_day = 1;  // a right answer later on the same day multiplies the stability so much
  double growth = 0;
};

class ReviewSchedule {
 public:
  static constexpr double kHorizonDays = 7;

  ReviewSchedule();

  // Each answer, in the order given.
  void Take(const Review& review);
  // A fact whose earlier answers are not given: its state by FSRS-6's defaults, for every kind.
  void Seed(const Fact& fact, const FactState& state);
  // The element to ask from `low` to `high` in a turn given `given`, at `now`; of those worth
  // the same (elements never asked), the first. The first questions of a day ask, where the
  // kinds of learner still disagree on them, what was asked on an earlier day: what the learner
  // still knows of it tells the kinds apart.
  int Choose(int low, int high, Kind given, int64_t now);

  // The chance of recalling `fact` at `at` that the kind kinds()[kind] foretells.
  double RecallOf(size_t kind, const Fact& fact, int64_t at) const;
  // How likely each kind is for this learner, in the order of kinds().
  std::vector<double> Weights() const;
  const std::vector<LearnerKind>& kinds() const { return kinds_; }

 private:
  struct Memory {
    fsrs::Memory memory;
    int64_t last_at = 0;
    int last_day = 0;
  };
  struct Hypothesis {
    LearnerKind kind;
    fsrs::Model model;
    double log_prior = 0, log_likelihood = 0;
    std::vector<Memory> facts;
  };

  fsrs::Memory Step(const Hypothesis& h, const Memory& m, int day, bool right) const;
  static double Recall(const Hypothesis& h, double days, double stability);
  double Worth(const Hypothesis& h, const Fact& fact, int64_t now, int today) const;
  double FirstRight() const;
  int Experiment(int low, int high);
  void NoteExperiment(int number);
  int Probe(int low, int high, Kind given, int64_t now, const std::vector<double>& weights) const;

  std::vector<LearnerKind> kinds_;
  std::vector<Hypothesis> hypotheses_;
  int firsts_ = 0, firsts_right_ = 0;  // first answers of facts, for the prior knowledge
  int day_ = 0, turns_today_ = 0, last_number_ = 0;
  bool earlier_days_ = false;
  struct Experimented {
    int number, asked, turn;
  };
  std::vector<Experimented> experiments_;  // a fact answered again on a later day
};

// The answers a schedule learns the learner from: the latest so many.
inline constexpr int kScheduleWindow = 1200;

// A schedule that has learnt from `latest` (the latest answers of a record, oldest first, at
// most kScheduleWindow); a fact whose answers began before them starts from its state in
// `facts` (by Fact::Index()).
std::unique_ptr<ReviewSchedule> ScheduleFrom(const std::vector<Review>& latest,
                                             const std::vector<FactState>& facts);

}  // namespace record
