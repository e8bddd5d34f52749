#include "record/review_schedule.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "record/calendar.h"

namespace record {

namespace {

// The kinds of learner tried: every combination of these.
constexpr double kFirsts[] = {1.0 / 16, 1.0 / 4, 1, 4};
constexpr double kDecays[] = {0.1542, 0.5, 2};
constexpr double kSameDays[] = {1, 2, 4};
// The memories that grow whatever the gap: their first stability in days, and their growth.
constexpr double kGrowingFirsts[] = {0.25, 1};
constexpr double kGrowths[] = {2, 4};
// Before anything is known of this learner: FSRS's default learner is the likeliest of its
// kinds, and each memory that grows whatever the gap more likely than any other.
constexpr double kDefaultPrior = 4, kGrowingPrior = 6;
// The day's first questions that may go to telling the kinds apart, and how far the kinds'
// chances of recall must then differ (their variance).
constexpr int kProbeTurns = 12;
constexpr double kDisagreement = 0.005;
constexpr int kDrill = 4;
// The elements asked again on the first day to learn whether that helps, how often in all,
// and after how many other questions.
constexpr size_t kExperiments = 4;
constexpr int kExperimentAsks = 3, kExperimentGap = 2;

// A chance of recall foretold is never quite certain: one surprising answer must not rule a
// kind out.
double Likelihood(double p, bool right) {
  p = std::clamp(p, 0.02, 0.98);
  return std::log(right ? p : 1 - p);
}

}  // namespace

ReviewSchedule::ReviewSchedule() {
  for (double first : kFirsts) {
    for (double decay : kDecays) {
      for (double same_day : kSameDays) {
        kinds_.push_back({first, decay, same_day});
        fsrs::Weights w = fsrs::kDefaultWeights;
        w[20] = decay;
        const bool fsrs_default = first == 1 && decay == fsrs::kDefaultWeights[20] && same_day == 1;
        hypotheses_.push_back({kinds_.back(), fsrs::Model(w),
                               fsrs_default ? std::log(kDefaultPrior) : 0, 0,
                               std::vector<Memory>(kFactSlots)});
      }
    }
  }
  for (double first : kGrowingFirsts) {
    for (double growth : kGrowths) {
      kinds_.push_back({first, 0, 1, growth});
      hypotheses_.push_back({kinds_.back(), fsrs::Model(), std::log(kGrowingPrior), 0,
                             std::vector<Memory>(kFactSlots)});
    }
  }
}

double ReviewSchedule::Recall(const Hypothesis& h, double days, double stability) {
  if (h.kind.growth == 0) return h.model.Retrievability(days, stability);
  return stability > 0 ? std::exp(-std::max(days, 0.0) / stability) : 0;
}

fsrs::Memory ReviewSchedule::Step(const Hypothesis& h, const Memory& m, int day, bool right) const {
  if (h.kind.growth > 0) {
    const double s = m.memory.stability;
    return {!m.memory.Known() ? h.kind.first
            : right           ? s * h.kind.growth
                              : std::max(s / 2, 1e-3),
            5};
  }
  const fsrs::Rating rating = right ? fsrs::Good : fsrs::Again;
  if (!m.memory.Known()) {
    fsrs::Memory first = h.model.Next(m.memory, 0, rating);
    first.stability *= h.kind.first;
    return first;
  }
  const int days = std::max(day - m.last_day, 0);
  fsrs::Memory next = h.model.Next(m.memory, days, rating);
  if (days == 0 && right) {
    next.stability = std::max(next.stability, m.memory.stability * h.kind.same_day);
  }
  return next;
}

void ReviewSchedule::Take(const Review& review) {
  const int slot = review.fact.Index();
  if (slot <= 0 || slot >= kFactSlots) return;
  if (review.day != day_) day_ = review.day, turns_today_ = 0, last_number_ = 0;
  if (review.fact.number != last_number_) {
    ++turns_today_, last_number_ = review.fact.number;
    NoteExperiment(review.fact.number);
  }
  if (!hypotheses_[0].facts[size_t(slot)].memory.Known()) {
    ++firsts_;
    firsts_right_ += review.right;
  }
  for (Hypothesis& h : hypotheses_) {
    Memory& m = h.facts[size_t(slot)];
    if (m.memory.Known()) {
      earlier_days_ = earlier_days_ || m.last_day != review.day;
      const double days = double(review.at - m.last_at) / kSecondsPerDay;
      h.log_likelihood += Likelihood(Recall(h, days, m.memory.stability), review.right);
    }
    m.memory = Step(h, m, review.day, review.right);
    m.last_at = review.at;
    m.last_day = review.day;
  }
}

void ReviewSchedule::NoteExperiment(int number) {
  if (earlier_days_) return;
  for (Experimented& e : experiments_) {
    if (e.number == number) {
      ++e.asked, e.turn = turns_today_;
      return;
    }
  }
  if (experiments_.size() < kExperiments) experiments_.push_back({number, 1, turns_today_});
}

void ReviewSchedule::Seed(const Fact& fact, const FactState& state) {
  const int slot = fact.Index();
  if (slot <= 0 || slot >= kFactSlots || !state.memory.Known()) return;
  for (Hypothesis& h : hypotheses_)
    h.facts[size_t(slot)] = {state.memory, state.last_at, state.last_day};
}

double ReviewSchedule::RecallOf(size_t kind, const Fact& fact, int64_t at) const {
  const Hypothesis& h = hypotheses_.at(kind);
  const Memory& m = h.facts.at(size_t(fact.Index()));
  return Recall(h, double(at - m.last_at) / kSecondsPerDay, m.memory.stability);
}

std::vector<double> ReviewSchedule::Weights() const {
  double best = -1e300;
  for (const Hypothesis& h : hypotheses_) best = std::max(best, h.log_prior + h.log_likelihood);
  std::vector<double> weights;
  double sum = 0;
  for (const Hypothesis& h : hypotheses_) {
    weights.push_back(std::exp(h.log_prior + h.log_likelihood - best));
    sum += weights.back();
  }
  for (double& w : weights) w /= sum;
  return weights;
}

// The share of facts the learner knew the first time they were asked (with a little of what
// learners of the elements know at first: one in ten).
double ReviewSchedule::FirstRight() const {
  return (firsts_right_ + 1.0) / (firsts_ + 10.0);
}

// A question's worth is per turn spent: asking a fact again a few times in the same session
// may be worth more than the sum of its single askings (where a right answer strengthens
// the memory, the strengthenings multiply), so the worth is the best, over plans of asking it
// now and then up to kDrill - 1 times more today (those answers right), of what the plan adds
// at the horizon for each turn it takes.
double ReviewSchedule::Worth(const Hypothesis& h, const Fact& fact, int64_t now, int today) const {
  const Memory& m = h.facts[size_t(fact.Index())];
  double known = FirstRight(), without = known;
  if (m.memory.Known()) {
    const double days = double(now - m.last_at) / kSecondsPerDay;
    known = Recall(h, days, m.memory.stability);
    without = Recall(h, days + kHorizonDays, m.memory.stability);
  }
  Memory after[2] = {m, m};  // after a wrong first answer, after a right one
  double best = -1;
  // Where a right answer on the same day strengthens no more than FSRS says, asking again
  // today adds less each time: one asking is the best plan.
  const int plans = h.kind.growth == 0 && h.kind.same_day == 1 ? 1 : kDrill;
  for (int asks = 1; asks <= plans; ++asks) {
    for (int right = 0; right < 2; ++right) {
      after[right].memory = Step(h, after[right], today, asks > 1 || right == 1);
      after[right].last_day = today;
    }
    const double at_horizon = known * Recall(h, kHorizonDays, after[1].memory.stability) +
                              (1 - known) * Recall(h, kHorizonDays, after[0].memory.stability);
    best = std::max(best, (at_horizon - without) / asks);
  }
  return best;
}

int ReviewSchedule::Probe(int low, int high, Kind given, int64_t now,
                          const std::vector<double>& weights) const {
  const int today = CalendarDay(now);
  int best = 0;
  double best_spread = kDisagreement;
  for (int n = low; n <= high; ++n) {
    double spread = 0;
    for (Kind a : AskedGiven(given)) {
      const size_t slot = size_t(Fact{n, given, a}.Index());
      const Memory& first = hypotheses_[0].facts[slot];
      if (!first.memory.Known() || first.last_day == today) continue;
      double mean = 0, square = 0;
      const double days = double(now - first.last_at) / kSecondsPerDay;
      for (size_t k = 0; k < hypotheses_.size(); ++k) {
        const Hypothesis& h = hypotheses_[k];
        const double r = Recall(h, days, h.facts[slot].memory.stability);
        mean += weights[k] * r;
        square += weights[k] * r * r;
      }
      spread += square - mean * mean;
    }
    if (spread > best_spread) best = n, best_spread = spread;
  }
  return best;
}

// Before any fact has been answered on a later day, nothing tells whether answering again
// within a session helps this learner: the first elements asked are asked again after two
// other questions, twice, and how well they are then recalled on a later day tells.
int ReviewSchedule::Experiment(int low, int high) {
  if (earlier_days_) return 0;
  for (Experimented& e : experiments_) {
    if (e.number >= low && e.number <= high && e.asked < kExperimentAsks &&
        turns_today_ - e.turn >= kExperimentGap) {
      return e.number;
    }
  }
  return 0;
}

int ReviewSchedule::Choose(int low, int high, Kind given, int64_t now) {
  low = std::max(low, 1);
  high = std::min(high, kElements);
  if (low > high) return 0;
  const int today = CalendarDay(now);
  const std::vector<double> weights = Weights();
  if (today != day_) day_ = today, turns_today_ = 0, last_number_ = 0;
  if (turns_today_ < kProbeTurns) {
    if (int n = Probe(low, high, given, now, weights)) return n;
  }
  if (int n = Experiment(low, high)) return n;
  // What each element is worth for each kind of learner, in the kinds' weights: the likeliest
  // kinds that together hold 99 % of the weight.
  std::vector<size_t> order(weights.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return weights[a] > weights[b]; });
  std::vector<double> worth(size_t(high - low + 1), 0.0);
  double held = 0;
  for (size_t k : order) {
    if (held >= 0.99) break;
    held += weights[k];
    double unasked = -1;  // every fact never asked is worth the same
    for (int n = low; n <= high; ++n) {
      for (Kind a : AskedGiven(given)) {
        const Fact fact{n, given, a};
        const bool known = hypotheses_[k].facts[size_t(fact.Index())].memory.Known();
        if (!known && unasked < 0) unasked = Worth(hypotheses_[k], fact, now, today);
        worth[size_t(n - low)] +=
            weights[k] * (known ? Worth(hypotheses_[k], fact, now, today) : unasked);
      }
    }
  }
  // Of those worth the most (as elements never asked are), the first in the table.
  const double best = *std::max_element(worth.begin(), worth.end());
  for (int n = low; n <= high; ++n) {
    if (worth[size_t(n - low)] >= best - 1e-9) return n;
  }
  return low;
}

std::unique_ptr<ReviewSchedule> ScheduleFrom(const std::vector<Review>& latest,
                                             const std::vector<FactState>& facts) {
  auto schedule = std::make_unique<ReviewSchedule>();
  const int64_t since = latest.size() == size_t(kScheduleWindow) ? latest.front().at : 0;
  std::vector<bool> seeded(kFactSlots);
  for (int slot = 0; slot < kFactSlots; ++slot) {
    const FactState& f = facts[size_t(slot)];
    if (f.reviews == 0 || f.first_at >= since) continue;
    seeded[size_t(slot)] = true;
    schedule->Seed({slot / 9, Kind((slot % 9) / 3), Kind(slot % 3)}, f);
  }
  for (const Review& review : latest) {
    const int slot = review.fact.Index();
    if (slot > 0 && slot < kFactSlots && !seeded[size_t(slot)]) schedule->Take(review);
  }
  return schedule;
}

}  // namespace record
