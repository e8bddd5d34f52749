#include "bench/learning/learners.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "record/calendar.h"

namespace bench {

namespace {

// FSRS-5's default weights (FSRS-6's form, without its w19 and with the decay 0.5).
constexpr record::fsrs::Weights kFsrs5 = {
    0.40255, 1.18385, 3.173,   15.69105, 7.1949, 0.5345, 1.4604,  0.0046, 1.54575, 0.1192, 1.01925,
    1.9395,  0.11,    0.29605, 2.2698,   0.2315, 2.9898, 0.51655, 0.6621, 0,       0.5};

class FsrsLearner : public Learner {
 public:
  explicit FsrsLearner(double first) : first_(first), model_(kFsrs5), facts_(record::kFactSlots) {}
  double Recall(const record::Fact& fact, int64_t at) const override {
    return record::RecallChance(facts_[size_t(fact.Index())], model_, at);
  }
  void Learn(const record::Review& review) override {
    record::FactState& state = facts_[size_t(review.fact.Index())];
    record::Take(state, model_, review, 0);
    if (state.reviews == 1) state.memory.stability *= first_;
  }

 private:
  double first_;
  record::fsrs::Model model_;
  std::vector<record::FactState> facts_;
};

class GrowingLearner : public Learner {
 public:
  GrowingLearner() : facts_(record::kFactSlots) {}
  double Recall(const record::Fact& fact, int64_t at) const override {
    const Memory& m = facts_[size_t(fact.Index())];
    if (m.stability == 0) return 0;
    return std::exp(-double(at - m.last_at) / record::kSecondsPerDay / m.stability);
  }
  void Learn(const record::Review& review) override {
    Memory& m = facts_[size_t(review.fact.Index())];
    if (m.stability == 0) {
      m.stability = kFirst;
    } else if (review.right) {
      m.stability *= kGrowth;
    } else {
      m.stability = std::max(kFirst, m.stability / 2);
    }
    m.last_at = review.at;
  }

 private:
  static constexpr double kFirst = 1, kGrowth = 3;
  struct Memory {
    double stability = 0;
    int64_t last_at = 0;
  };
  std::vector<Memory> facts_;
};

}  // namespace

const char* ModelName(Model model) {
  switch (model) {
    case Model::A:
      return "A";
    case Model::B:
      return "B";
    case Model::C:
      return "C";
  }
  return "";
}

std::unique_ptr<Learner> MakeLearner(Model model) {
  switch (model) {
    case Model::A:
      return std::make_unique<FsrsLearner>(1);
    case Model::B:
      return std::make_unique<FsrsLearner>(1.0 / 10);
    case Model::C:
      return std::make_unique<GrowingLearner>();
  }
  return nullptr;
}

}  // namespace bench
