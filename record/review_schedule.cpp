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
// What telling the kinds apart is worth: a fact asked on an earlier day whose chance of recall
// now the kinds disagree on (their variance, in their weights) is worth so many times that
// beside what asking it adds. As the weights settle on a kind, the disagreement goes.
constexpr double kTelling = 10;
// An element is asked at most so many times a day, and after the k-th asking of the day waits
// 2k other turns: drilling with gaps that grow, never one element over and over.
constexpr int kDrill = 4;
// The elements asked again on the first day to learn whether that helps, how often in all
// (three askings beside one tell a memory that grows with each asking from one that does not
// more surely on the next day than two do), and after how many other questions (eight:
// askings spaced within a session are recalled better later by a memory with a spacing
// effect, which the kinds do not weigh).
constexpr size_t kExperiments = 4;
constexpr int kExperimentAsks = 3, kExperimentGap = 8;
// Of the elements asked earlier today, one worth within so much of the best (in its share of
// the best's worth) may go before it where it was asked longer ago; this tolerance shrinks with
// the square of the weight of the kinds whose memory fades whatever, as the weights settle on a
// memory that grows with each asking.
constexpr double kSpacing = 0.2;
constexpr double kNewToThem = 0.5;  // an element is likely new to the learner below this
// A fact the learner knew before it was first asked: the stability of its memory, in days
// (what a learner brings they have held for years; a memory that fades exponentially holds as
// long at a week with a longer one). How much the latest first answer counts in the share of
// those known before: the learner's knowledge comes in runs (the first twenty elements, a
// family).
constexpr double kPriorStability = 365, kPriorExponential = 240;
constexpr double kKnownBeforeStep = 0.2;
// However long the run of elements known before, the next may be new to the learner: what they
// do not know yet is where the turns add most, and only asking finds it.
constexpr double kKnownBeforeAtMost = 0.75;
// Far from every element asked, the latest first answers say at most this: however many of
// them were right, most of the table may still be new to the learner. So an element next to a
// run the learner knew is taken as likelier known than one far from it, and the turns go to
// finding where the learner's knowledge ends rather than through every element of the run.
constexpr double kLatestAtMost = 0.1;
// How much the share of the latest first answers weighs beside the neighbours' (a neighbour
// next to it weighs a half).
constexpr double kNeighbourhood = 0.5;
// The chances that an element is known before are taken in steps of so much, each step's worth
// reckoned once.
constexpr int kKnownSteps = 64;

// The chance shown is fitted to this learner's own answers after half a day or more: how often
// what was foretold came true, by logistic regression on the foretold chance's log-odds,
// held near the kinds' own word (as if so many answers had agreed with it) until the learner
// has said more.
constexpr int64_t kCalibrateAfter = 12 * 60 * 60;
constexpr double kCalibrationPrior = 20;
constexpr size_t kCalibrationAnswers = 1200;
constexpr double kSlopes[] = {0.5, 1.5};
// A fact the learner brought (right at its first answer, never missed since) is recalled at most
// as often as such facts were when asked again half a day or more later: a right first answer
// may have been a guess. Until then, as if so many answers had been right so often.
constexpr double kBroughtPrior = 40, kBroughtRecalled = 0.97;

double LogOdds(double p) {
  p = std::clamp(p, 0.005, 0.995);
  return std::log(p / (1 - p));
}

// A chance of recall foretold is never quite certain: one surprising answer must not rule a
// kind out. And no kind is this learner's memory exactly, so each answer counts as this power
// of its likelihood (a tempered posterior): a day of answers that happen to suit the wrong kind
// does not settle the schedule on it before later days have spoken.
constexpr double kLikelihoodPower = 0.5;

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
  // Right at the first meeting: known before, a long memory. A long memory answered right
  // again the same day: nothing new is learnt.
  const double known_before = h.kind.growth > 0 ? kPriorExponential : kPriorStability;
  if (!m.memory.Known() && right) return {known_before, 1};
  if (right && m.memory.stability >= known_before && day == m.last_day) return m.memory;
  if (h.kind.growth > 0) {
    const double s = m.memory.stability;
    return {!m.memory.Known() ? h.kind.first
            : right           ? s * h.kind.growth
                              : std::max(s / 2, h.kind.first),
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
  NoteTurn(review);
  const Memory& before = hypotheses_[0].facts[size_t(slot)];
  held_long_[size_t(slot)] = review.right && (!before.memory.Known() || held_long_[size_t(slot)]);
  const bool brought = brought_[size_t(slot)];
  if (brought && review.at - before.last_at >= kCalibrateAfter) {
    ++brought_asked_, brought_right_ += review.right;
  }
  brought_[size_t(slot)] = review.right && (!before.memory.Known() || brought);
  missed_last_[size_t(slot)] = !review.right;
  if (!before.memory.Known()) {
    NoteFirstAnswer(review);
  } else if (review.at - before.last_at >= kCalibrateAfter) {
    if (foretold_.size() == kCalibrationAnswers) foretold_.pop_front();
    foretold_.push_back({LogOdds(Mixture(review.fact, review.at)), review.right});
    ++foretold_taken_;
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

// A turn is the answers to one element in a row: which turns of the day asked it, and how often.
void ReviewSchedule::NoteTurn(const Review& review) {
  if (review.day != day_) day_ = review.day, turns_today_ = 0;
  if (review.fact.number == last_number_) return;
  ++turns_today_, number_before_ = last_number_, last_number_ = review.fact.number;
  Asked& a = asked_[size_t(review.fact.number)];
  a = {review.day, a.day == review.day ? a.count + 1 : 1, turns_today_};
  NoteExperiment(review.fact.number);
}

// A fact's first answer: whether the learner knew it before. A miss among elements the learner
// seems to know says nothing of how they learn; among new ones it may start an experiment.
void ReviewSchedule::NoteFirstAnswer(const Review& review) {
  known_before_ += kKnownBeforeStep * ((review.right ? 1 : 0) - known_before_);
  const int n = review.fact.number;
  FirstAnswer& first = first_answers_[size_t(n)];
  if (!review.right && first.right == 0 && KnownBefore(n, n)[0] < kNewToThem) {
    NoteExperiment(n, true);
  }
  ++first.asked, first.right += review.right;
}

// An element asked again is one more asking of its experiment; an element first missed (it is
// learnt from what is shown) starts one while there are fewer than kExperiments.
void ReviewSchedule::NoteExperiment(int number, bool first_miss) {
  if (earlier_days_) return;
  for (Experimented& e : experiments_) {
    if (e.number == number) {
      if (!first_miss) ++e.asked, e.turn = turns_today_;
      return;
    }
  }
  if (first_miss && experiments_.size() < kExperiments) {
    experiments_.push_back({number, 1, turns_today_});
  }
}

void ReviewSchedule::Seed(const Fact& fact, const FactState& state) {
  const int slot = fact.Index();
  if (slot <= 0 || slot >= kFactSlots || !state.memory.Known()) return;
  for (Hypothesis& h : hypotheses_)
    h.facts[size_t(slot)] = {state.memory, state.last_at, state.last_day};
  held_long_[size_t(slot)] = true;
  missed_last_[size_t(slot)] = !state.last_right;
}

double ReviewSchedule::RecallOf(size_t kind, const Fact& fact, int64_t at) const {
  const Hypothesis& h = hypotheses_.at(kind);
  const Memory& m = h.facts.at(size_t(fact.Index()));
  return Recall(h, double(at - m.last_at) / kSecondsPerDay, m.memory.stability);
}

double ReviewSchedule::Chance(const Fact& fact, int64_t at) const {
  const double mixture = Mixture(fact, at);
  if (mixture < 0 || (!held_long_[size_t(fact.Index())] && foretold_.size() < kJudgedAfter)) {
    return -1;
  }
  if (fitted_ != foretold_taken_) Calibrate();
  const double chance = 1 / (1 + std::exp(-(slope_ * LogOdds(mixture) + offset_)));
  if (brought_[size_t(fact.Index())]) {
    return std::min(chance, (brought_right_ + kBroughtPrior * kBroughtRecalled) /
                                (brought_asked_ + kBroughtPrior));
  }
  return missed_last_[size_t(fact.Index())] ? std::min(chance, kMissedAtMost) : chance;
}

// slope_ and offset_ by Newton's method, the prior pulling them to 1 and 0. A few answers
// may call for a slope that stretches the kinds' chances to near certainty (a fact missed last
// time shown as recalled 99 times in 100) or flattens them all to one: the slope is held within
// kSlopes, and the offset fitted to it.
void ReviewSchedule::Calibrate() const {
  double a = 1, b = 0;
  const auto fit = [&](bool slope_too) {
    for (int step = 0; step < 8; ++step) {
      double ga = kCalibrationPrior * (a - 1), gb = kCalibrationPrior * b;
      double haa = kCalibrationPrior, hab = 0, hbb = kCalibrationPrior;
      for (const Foretold& f : foretold_) {
        const double p = 1 / (1 + std::exp(-(a * f.log_odds + b)));
        const double e = p - (f.right ? 1 : 0), v = p * (1 - p);
        ga += e * f.log_odds, gb += e;
        haa += v * f.log_odds * f.log_odds, hab += v * f.log_odds, hbb += v;
      }
      if (!slope_too) {
        b -= gb / hbb;
        continue;
      }
      const double det = haa * hbb - hab * hab;
      if (det <= 0) break;
      a -= (hbb * ga - hab * gb) / det;
      b -= (haa * gb - hab * ga) / det;
    }
  };
  fit(true);
  if (a < kSlopes[0] || a > kSlopes[1]) {
    a = std::clamp(a, kSlopes[0], kSlopes[1]);
    fit(false);
  }
  slope_ = a, offset_ = b, fitted_ = foretold_taken_;
}

double ReviewSchedule::Mixture(const Fact& fact, int64_t at) const {
  const std::vector<double> weights = Weights();
  double chance = 0;
  for (size_t k = 0; k < hypotheses_.size(); ++k) {
    const Memory& m = hypotheses_[k].facts.at(size_t(fact.Index()));
    if (!m.memory.Known()) return -1;
    const double days = std::max(double(at - m.last_at) / kSecondsPerDay, 1.0);
    chance += weights[k] * Recall(hypotheses_[k], days, m.memory.stability);
  }
  return chance;
}

std::vector<double> ReviewSchedule::Weights() const {
  const auto log_weight = [](const Hypothesis& h) {
    return h.log_prior + kLikelihoodPower * h.log_likelihood;
  };
  double best = -1e300;
  for (const Hypothesis& h : hypotheses_) best = std::max(best, log_weight(h));
  std::vector<double> weights;
  double sum = 0;
  for (const Hypothesis& h : hypotheses_) {
    weights.push_back(std::exp(log_weight(h) - best));
    sum += weights.back();
  }
  for (double& w : weights) w /= sum;
  return weights;
}

// The chance that each element from `low` to `high` not asked yet is one the learner knows:
// what they knew comes in runs of the table, so the first answers of its neighbours count
// most, halving with each place away, beside the share of the latest first answers that were
// right (at first, and at most, one in ten).
std::vector<double> ReviewSchedule::KnownBefore(int low, int high) const {
  const double latest = std::min(known_before_, kLatestAtMost);
  std::vector<double> known(size_t(high - low + 1));
  for (int n = low; n <= high; ++n) {
    double right = latest * kNeighbourhood, asked = kNeighbourhood;
    for (int m = 1; m <= kElements; ++m) {
      const FirstAnswer& first = first_answers_[size_t(m)];
      if (first.asked == 0 || m == n) continue;
      const double near = std::ldexp(1.0, -std::abs(n - m));
      right += near * first.right / first.asked, asked += near;
    }
    known[size_t(n - low)] = std::min(right / asked, kKnownBeforeAtMost);
  }
  return known;
}

// Whether `number` was one of the two turns before, where the range has others to ask.
bool ReviewSchedule::Recent(int number, int low, int high) const {
  const int others = high - low;
  return (others >= 1 && number == last_number_) || (others >= 2 && number == number_before_);
}

// Whether `number` rests now: one of the two turns before, or asked today kDrill times, or k
// times and not yet 2k other turns ago.
bool ReviewSchedule::Resting(int number, int low, int high, int today) const {
  if (Recent(number, low, high)) return true;
  const Asked& a = asked_[size_t(number)];
  return AskedToday(number, today) && (a.count >= kDrill || turns_today_ - a.turn < 2 * a.count);
}

bool ReviewSchedule::AskedToday(int number, int today) const {
  return asked_[size_t(number)].day == today && asked_[size_t(number)].count > 0;
}

// A question's worth is per turn spent: asking a fact again a few times in the same session
// may be worth more than the sum of its single askings (where a right answer strengthens
// the memory, the strengthenings multiply), so the worth is the best, over plans of asking it
// now and then up to kDrill - 1 times more today (those answers right), of what the plan adds
// at the horizon for each turn it takes.
double ReviewSchedule::Worth(const Hypothesis& h, const Fact& fact, int64_t now, int today,
                             double known_before) const {
  const Memory& m = h.facts[size_t(fact.Index())];
  // Never asked: known before with the chance `known_before`, and then a long memory.
  double known = known_before,
         without = known * Recall(h, kHorizonDays, Step(h, m, today, true).stability);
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

// How much the kinds disagree on the chance of recalling `n`'s facts now, where it was asked on
// an earlier day: the variance of their chances, in their weights.
double ReviewSchedule::Disagreement(int n, Kind given, int64_t now, int today,
                                    const std::vector<double>& weights) const {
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
  return spread;
}

// Before any fact has been answered on a later day, nothing tells whether answering again
// within a session helps this learner: the first elements missed are asked again after
// kExperimentGap other questions, twice, and how well they are then recalled on a later day
// tells.
int ReviewSchedule::Experiment(int low, int high) {
  if (earlier_days_) return 0;
  for (Experimented& e : experiments_) {
    if (e.number >= low && e.number <= high && e.asked < kExperimentAsks &&
        turns_today_ - e.turn >= kExperimentGap && !Recent(e.number, low, high)) {
      return e.number;
    }
  }
  return 0;
}

// What asking each element from `low` to `high` now is worth for each kind of learner, in the
// kinds' weights (the likeliest kinds that together hold 99 % of the weight), with what its
// answer tells of which kind this learner is.
std::vector<double> ReviewSchedule::Worths(int low, int high, Kind given, int64_t now, int today,
                                           const std::vector<double>& weights) const {
  std::vector<size_t> order(weights.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return weights[a] > weights[b]; });
  std::vector<double> worth(size_t(high - low + 1), 0.0);
  std::vector<int> known_steps(worth.size());
  const std::vector<double> known_before = KnownBefore(low, high);
  for (size_t i = 0; i < worth.size(); ++i) {
    known_steps[i] = int(std::lround(known_before[i] * kKnownSteps));
  }
  double held = 0;
  for (size_t k : order) {
    if (held >= 0.99) break;
    held += weights[k];
    const Hypothesis& h = hypotheses_[k];
    // A fact never asked is worth the same as every other with the same chance of being known.
    std::vector<double> unasked(kKnownSteps + 1, -1e300);
    for (int n = low; n <= high; ++n) {
      double& w = worth[size_t(n - low)];
      for (Kind a : AskedGiven(given)) {
        const Fact fact{n, given, a};
        if (h.facts[size_t(fact.Index())].memory.Known()) {
          w += weights[k] * Worth(h, fact, now, today, 0);
          continue;
        }
        const int step = known_steps[size_t(n - low)];
        double& once = unasked[size_t(step)];
        if (once == -1e300) once = Worth(h, fact, now, today, double(step) / kKnownSteps);
        w += weights[k] * once;
      }
    }
  }
  for (int n = low; n <= high; ++n) {
    worth[size_t(n - low)] += kTelling * Disagreement(n, given, now, today, weights);
  }
  return worth;
}

int ReviewSchedule::Choose(int low, int high, Kind given, int64_t now) {
  low = std::max(low, 1);
  high = std::min(high, kElements);
  if (low > high) return 0;
  const int today = CalendarDay(now);
  const std::vector<double> weights = Weights();
  if (today != day_) day_ = today, turns_today_ = 0;
  // Where every element of the range rests (a small range asked often), only the two turns
  // before do.
  bool any_awake = false;
  for (int n = low; n <= high && !any_awake; ++n) any_awake = !Resting(n, low, high, today);
  const auto rests = [&](int n) {
    return any_awake ? Resting(n, low, high, today) : Recent(n, low, high);
  };
  if (int n = Experiment(low, high)) return n;
  std::vector<double> worth = Worths(low, high, given, now, today, weights);
  // Of those worth the most (as elements never asked are), the first in the table; never one
  // of the two turns before.
  for (int n = low; n <= high; ++n) {
    if (rests(n)) worth[size_t(n - low)] = -1e300;
  }
  const double best = *std::max_element(worth.begin(), worth.end());
  for (int n = low; n <= high; ++n) {
    if (worth[size_t(n - low)] >= best - 1e-9)
      return SpacedOut(n, low, high, worth, weights, today);
  }
  return low;
}

// Where the best is an element asked earlier today, of those asked today and worth nearly as
// much, the one asked longest ago: askings spaced out within a session are recalled better later
// by a memory with a spacing effect, which the kinds do not weigh (by FSRS, what an asking the
// same day adds does not hang on the gap). A memory that grows with each asking gains nothing
// from the longer gap and risks a miss.
int ReviewSchedule::SpacedOut(int best, int low, int high, const std::vector<double>& worth,
                              const std::vector<double>& weights, int today) const {
  if (!AskedToday(best, today)) return best;
  double fading = 0;
  for (size_t k = 0; k < weights.size(); ++k)
    fading += hypotheses_[k].kind.growth == 0 ? weights[k] : 0;
  const double most = worth[size_t(best - low)];
  const double least = most - std::fabs(most) * kSpacing * fading * fading - 1e-9;
  int spaced = best;
  for (int n = low; n <= high; ++n) {
    if (AskedToday(n, today) && worth[size_t(n - low)] >= least &&
        asked_[size_t(n)].turn < asked_[size_t(spaced)].turn) {
      spaced = n;
    }
  }
  return spaced;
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
