#include "bench/learning/learners.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "record/calendar.h"

namespace bench {

namespace {

using record::Fact;
using record::Kind;
using record::Review;

// FSRS-5's default weights (FSRS-6's form, without its w19 and with the decay 0.5).
constexpr record::fsrs::Weights kFsrs5 = {
    0.40255, 1.18385, 3.173,   15.69105, 7.1949, 0.5345, 1.4604,  0.0046, 1.54575, 0.1192, 1.01925,
    1.9395,  0.11,    0.29605, 2.2698,   0.2315, 2.9898, 0.51655, 0.6621, 0,       0.5};

struct FsrsMemory {
  using State = record::FactState;
  double first;
  record::fsrs::Model model{kFsrs5};
  double Recall(const State& s, int64_t at) const { return record::RecallChance(s, model, at); }
  void Learn(State& s, const Review& review) const {
    record::Take(s, model, review, 0);
    if (s.reviews == 1) s.memory.stability *= first;
  }
};

struct GrowingMemory {
  struct State {
    double stability = 0;
    int64_t last_at = 0;
  };
  static constexpr double kFirst = 1, kGrowth = 3;
  double Recall(const State& s, int64_t at) const {
    if (s.stability == 0) return 0;
    return std::exp(-double(at - s.last_at) / record::kSecondsPerDay / s.stability);
  }
  void Learn(State& s, const Review& review) const {
    s.stability = s.stability == 0 ? kFirst
                  : review.right   ? s.stability * kGrowth
                                   : std::max(kFirst, s.stability / 2);
    s.last_at = review.at;
  }
};

// Pavlik and Anderson (2005): activation m = b + ln(sum of t_i^-d_i) over the practices, each
// decaying by d_i = c e^(m at practice i) + a; recalled with the chance 1 / (1 + e^((tau - m) /
// s)). Time away from study counts as h of its length (their psychological time). b is the
// learner's own.
struct ActRMemory {
  struct State {
    std::vector<std::pair<int64_t, double>> practices;  // when, and its decay
  };
  static constexpr double kC = 0.217, kA = 0.177, kTau = -0.704, kS = 0.255;
  static constexpr double kH = 0.025, kSession = 3600;
  double b;
  double Activation(const State& s, int64_t at) const {
    double sum = 0;
    for (const auto& [when, decay] : s.practices) {
      const double away = double(at - when);
      const double t = std::min(away, kSession) + kH * std::max(away - kSession, 0.0);
      sum += std::pow(std::max(t, 1.0), -decay);
    }
    return sum > 0 ? b + std::log(sum) : -1e9;
  }
  double Recall(const State& s, int64_t at) const {
    if (s.practices.empty()) return 0;
    return 1 / (1 + std::exp((kTau - Activation(s, at)) / kS));
  }
  void Learn(State& s, const Review& review) const {
    const double m = Activation(s, review.at);
    s.practices.emplace_back(review.at, kC * std::exp(std::min(m, 5.0)) + kA);
  }
};

// Half-life regression: the half-life in days 2^(t0 + t1 sqrt(1 + right) + t2 sqrt(1 + wrong)),
// each answer counting the same whatever the gap before it.
struct HalfLifeMemory {
  struct State {
    int right = 0, wrong = 0;
    int64_t last_at = 0;
    bool seen = false;
  };
  static constexpr double kT0 = -2, kT1 = 2, kT2 = -0.6;
  double Recall(const State& s, int64_t at) const {
    if (!s.seen) return 0;
    const double half_life =
        std::exp2(kT0 + kT1 * std::sqrt(1.0 + s.right) + kT2 * std::sqrt(1.0 + s.wrong));
    return std::exp2(-double(at - s.last_at) / record::kSecondsPerDay / half_life);
  }
  void Learn(State& s, const Review& review) const {
    // The first exposure is a miss shown with its answer, whatever was typed.
    if (!s.seen || !review.right)
      ++s.wrong;
    else
      ++s.right;
    s.seen = true;
    s.last_at = review.at;
  }
};

// Memory that grows only across days: exponential forgetting from half a day at the first
// exposure, 2.5 times longer after each right answer on a later day than the last, nothing
// gained from a right answer the same day; a miss halves it.
struct AcrossDaysMemory {
  struct State {
    double stability = 0;
    int64_t last_at = 0;
    int last_day = 0;
  };
  static constexpr double kFirst = 0.5, kGrowth = 2.5;
  double Recall(const State& s, int64_t at) const {
    if (s.stability == 0) return 0;
    return std::exp(-double(at - s.last_at) / record::kSecondsPerDay / s.stability);
  }
  void Learn(State& s, const Review& review) const {
    if (s.stability == 0) {
      s.stability = kFirst;
    } else if (!review.right) {
      s.stability = std::max(kFirst, s.stability / 2);
    } else if (review.day > s.last_day) {
      s.stability *= kGrowth;
    }
    s.last_at = review.at, s.last_day = review.day;
  }
};

// The common metals a pupil knows beside the first twenty: Fe Cu Zn Ag Sn Pt Au Hg Pb U.
constexpr int kCommonMetals[] = {26, 29, 30, 47, 50, 78, 79, 80, 82, 92};
constexpr double kKnownRecall = 0.97;

std::vector<bool> KnownElements(Prior prior, uint64_t seed) {
  std::vector<bool> known(record::kElements + 1, prior == Prior::Everything);
  if (prior == Prior::FirstTwenty) {
    for (int n = 1; n <= 20; ++n) known[size_t(n)] = true;
    for (int n : kCommonMetals) known[size_t(n)] = true;
  } else if (prior == Prior::ScatteredThird) {
    std::mt19937_64 random(seed * 31 + 5);
    std::vector<int> order;
    for (int n = 1; n <= record::kElements; ++n) order.push_back(n);
    std::shuffle(order.begin(), order.end(), random);
    for (int i = 0; i < record::kElements / 3; ++i) known[size_t(order[size_t(i)])] = true;
  }
  known[0] = false;
  return known;
}

double Guess(Prior prior, Kind asked) {
  if (prior != Prior::Guesses) return 0;
  return asked == Kind::Symbol ? 0.25 : asked == Kind::Number ? 1.0 / 30 : 0.1;
}

template <typename M>
class FactLearner : public Learner {
 public:
  FactLearner(M memory, Prior prior, uint64_t seed)
      : memory_(std::move(memory)),
        prior_(prior),
        known_(KnownElements(prior, seed)),
        facts_(record::kFactSlots) {}
  double Recall(const Fact& fact, int64_t at) const override {
    return Answered(fact, memory_.Recall(facts_[size_t(fact.Index())], at));
  }
  void Learn(const Review& review) override {
    memory_.Learn(facts_[size_t(review.fact.Index())], review);
  }
  double RecallAfter(const Fact& fact, const std::vector<Review>& reviews,
                     int64_t later) const override {
    typename M::State s = facts_[size_t(fact.Index())];
    for (const Review& review : reviews) memory_.Learn(s, review);
    return Answered(fact, memory_.Recall(s, later));
  }

 private:
  double Answered(const Fact& fact, double recall) const {
    if (known_[size_t(fact.number)]) return kKnownRecall;
    const double guess = Guess(prior_, fact.asked);
    return recall + (1 - recall) * guess;
  }
  M memory_;
  Prior prior_;
  std::vector<bool> known_;
  std::vector<typename M::State> facts_;
};

template <typename M>
std::unique_ptr<Learner> Make(M memory, Prior prior, uint64_t seed) {
  return std::make_unique<FactLearner<M>>(std::move(memory), prior, seed);
}

}  // namespace

const std::vector<LearnerProfile> kLearners = {
    {"A: FSRS-5's default learner", Memory::Fsrs5, Prior::None, false},
    {"B: FSRS-5, a weak first exposure", Memory::Fsrs5Weak, Prior::None, false},
    {"C: grows 3x with every success", Memory::Growing, Prior::None, false},
    {"A, knowing 1-20 and 10 metals", Memory::Fsrs5, Prior::FirstTwenty, false},
    {"A, knowing everything", Memory::Fsrs5, Prior::Everything, false},
    {"ACT-R (spacing effect)", Memory::ActR, Prior::None, true},
    {"half-life regression (none)", Memory::HalfLife, Prior::None, true},
    {"B, knowing a scattered third", Memory::Fsrs5Weak, Prior::ScatteredThird, true},
    {"A, guessing", Memory::Fsrs5, Prior::Guesses, true},
    {"ACT-R, knowing 1-20 and metals", Memory::ActR, Prior::FirstTwenty, true},
    {"grows only across days", Memory::AcrossDays, Prior::None, true},
    {"ACT-R, a weak memory", Memory::ActRWeak, Prior::None, true},
};

std::unique_ptr<Learner> MakeLearner(const LearnerProfile& profile, uint64_t seed) {
  switch (profile.memory) {
    case Memory::Fsrs5:
      return Make(FsrsMemory{1}, profile.prior, seed);
    case Memory::Fsrs5Weak:
      return Make(FsrsMemory{0.1}, profile.prior, seed);
    case Memory::Growing:
      return Make(GrowingMemory{}, profile.prior, seed);
    case Memory::ActR:
      return Make(ActRMemory{0.7}, profile.prior, seed);
    case Memory::ActRWeak:
      return Make(ActRMemory{0}, profile.prior, seed);
    case Memory::AcrossDays:
      return Make(AcrossDaysMemory{}, profile.prior, seed);
    case Memory::HalfLife:
      return Make(HalfLifeMemory{}, profile.prior, seed);
  }
  return nullptr;
}

}  // namespace bench
