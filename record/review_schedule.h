// Which element the quiz asks next when review is asked for: the one whose asking now adds
// most to what the learner will still recall a week from now.
//
// The learner's memory is not assumed: the schedule keeps a set of kinds of learner (FSRS-6
// with a first exposure that holds as FSRS's average learner's does or much less, forgetting
// as a power law or nearly as fast as an exponential, a right answer on the same day
// strengthening the memory as FSRS says or several times more; and memories that grow with
// every right answer whatever the gap) and weighs them by how well each foretold this
// learner's own answers, right or wrong (their likelihood, tempered). A question's worth is,
// under each kind, the chance of recall at the horizon after it (right or wrong, as
// likely as the kind says) less the chance without it. A fact answered right the first time it
// is asked is one the learner brought: it is held as a long memory, not drilled. An element
// never asked is worth what a first exposure gives where the learner does not know it yet (by
// the first answers of its neighbours in the table and the latest first answers). The kinds'
// worths are added in their weights, with what asking a fact of an earlier day tells of which
// kind this learner is, where the kinds disagree on it. An element waits two other turns
// before it is asked again, longer with each asking of the day, and at most four a day.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "record/facts.h"

namespace record {

// A kind of learner: FSRS-6 with its first exposure, forgetting curve and same-day answers
// changed; or, where `growth` is set, a memory that fades exponentially from `first` days at
// the first exposure and grows `growth` times with every right answer whatever the gap (a miss
// halves it, to no less than a first exposure's: the answer shown is learnt again).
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
  // the same (elements never asked), the first.
  int Choose(int low, int high, Kind given, int64_t now);

  // The chance of recalling `fact` at `at` that the kind kinds()[kind] foretells.
  double RecallOf(size_t kind, const Fact& fact, int64_t at) const;
  // The chance of recalling `fact` at `at`: by every kind in its weight, fitted to how often
  // such chances came true for this learner. A memory younger than a day is taken as a day
  // old: what was just shown is still in mind for minutes, which says nothing of what is
  // learnt. -1 where it is not known: a fact never asked, or one learnt here before the
  // learner has answered kJudgedAfter questions half a day or more after they last met them
  // (until then, how long this learner keeps what they learn is a guess). A fact known
  // before (right at its first answer and never missed) has its chance from the start, at most
  // as often right as such facts were when asked again (a right first answer may be a guess). A
  // fact missed at its last answer is below the nine in ten of one known, whatever the kinds say:
  // the miss is the learner's own word that it is not held yet (after a slip of what they
  // know well, they still recall it about so often).
  static constexpr size_t kJudgedAfter = 20;
  static constexpr double kMissedAtMost = 0.89;
  double Chance(const Fact& fact, int64_t at) const;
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

  double Mixture(const Fact& fact, int64_t at) const;
  void Calibrate() const;
  fsrs::Memory Step(const Hypothesis& h, const Memory& m, int day, bool right) const;
  static double Recall(const Hypothesis& h, double days, double stability);
  double Worth(const Hypothesis& h, const Fact& fact, int64_t now, int today,
               double known_before) const;
  std::vector<double> KnownBefore(int low, int high) const;
  bool Recent(int number, int low, int high) const;
  bool Resting(int number, int low, int high, int today) const;
  bool AskedToday(int number, int today) const;
  int Experiment(int low, int high);
  int SpacedOut(int best, int low, int high, const std::vector<double>& worth,
                const std::vector<double>& weights, int today) const;
  void NoteTurn(const Review& review);
  void NoteFirstAnswer(const Review& review);
  void NoteExperiment(int number, bool first_miss = false);
  double Disagreement(int n, Kind given, int64_t now, int today,
                      const std::vector<double>& weights) const;
  std::vector<double> Worths(int low, int high, Kind given, int64_t now, int today,
                             const std::vector<double>& weights) const;

  std::vector<LearnerKind> kinds_;
  std::vector<Hypothesis> hypotheses_;
  double known_before_ = 0.1;  // the latest first answers' share right, for prior knowledge
  int day_ = 0, turns_today_ = 0, last_number_ = 0, number_before_ = 0;
  bool earlier_days_ = false;
  struct Experimented {
    int number, asked, turn;
  };
  std::vector<Experimented> experiments_;  // a fact answered again on a later day
  struct Asked {
    int day = 0, count = 0, turn = 0;  // the day it was last asked, how often then, which turn
  };
  std::vector<Asked> asked_ = std::vector<Asked>(kElements + 1);
  struct FirstAnswer {
    int asked = 0, right = 0;  // of its facts' first answers
  };
  std::vector<FirstAnswer> first_answers_ = std::vector<FirstAnswer>(kElements + 1);
  struct Foretold {
    double log_odds;  // of the chance foretold for an answer after half a day or more
    bool right;
  };
  std::deque<Foretold> foretold_;
  // The facts known before (right at their first answer, never missed since), or taken from
  // an earlier state (Seed): their chance is shown from the start.
  std::vector<bool> held_long_ = std::vector<bool>(kFactSlots);
  std::vector<bool> missed_last_ = std::vector<bool>(kFactSlots);  // its last answer a miss
  // The facts right at their first answer here and never missed since, and how often such facts
  // were answered, and right, half a day or more after they were last met.
  std::vector<bool> brought_ = std::vector<bool>(kFactSlots);
  int brought_asked_ = 0, brought_right_ = 0;
  size_t foretold_taken_ = 0;  // how many answers foretold_ has taken, the oldest let go
  // The chance shown has the log-odds slope_ * x + offset_, where x is the kinds' own, fitted
  // to foretold_ as it stood after fitted_ answers.
  mutable size_t fitted_ = 0;
  mutable double slope_ = 1, offset_ = 0;
};

// The answers a schedule learns the learner from: the latest so many.
inline constexpr int kScheduleWindow = 1200;

// A schedule that has learnt from `latest` (the latest answers of a record, oldest first, at
// most kScheduleWindow); a fact whose answers began before them starts from its state in
// `facts` (by Fact::Index()).
std::unique_ptr<ReviewSchedule> ScheduleFrom(const std::vector<Review>& latest,
                                             const std::vector<FactState>& facts);

}  // namespace record
