#include "bench/learning/schedules.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "record/calendar.h"
#include "record/review_schedule.h"

namespace bench {

namespace {

class RandomSchedule : public Schedule {
 public:
  RandomSchedule(uint64_t seed, const Setting& setting) : setting_(setting), random_(seed) {}
  int Choose(int64_t) override { return Any(); }
  void Take(const record::Review&) override {}

 protected:
  int Any() { return std::uniform_int_distribution<int>(setting_.low, setting_.high)(random_); }
  // Elements never asked, in an order of their own.
  int New() {
    if (order_.empty()) {
      for (int n = setting_.low; n <= setting_.high; ++n) order_.push_back(n);
      std::shuffle(order_.begin(), order_.end(), random_);
    }
    while (next_ < order_.size()) {
      const int n = order_[next_++];
      if (!asked_[size_t(n)]) return n;
    }
    return 0;
  }
  void Asked(int n) { asked_[size_t(n)] = true; }
  const Setting setting_;

 private:
  std::mt19937_64 random_;
  std::vector<int> order_;
  size_t next_ = 0;
  std::vector<bool> asked_ = std::vector<bool>(record::kElements + 1);
};

// What the element-level schedules share: a turn's two answers make one review of the element;
// the misses of the day are asked again after two other turns.
class ElementSchedule : public RandomSchedule {
 public:
  ElementSchedule(uint64_t seed, const Setting& setting, bool reask)
      : RandomSchedule(seed, setting), reask_(reask) {}
  int Choose(int64_t now) override {
    const int today = record::CalendarDay(now);
    if (int n = Reask()) return n;
    int best = 0, best_due = 0;
    for (int n = setting_.low; n <= setting_.high; ++n) {
      const Item& it = items_[size_t(n)];
      if (it.reviews == 0 || it.last_day == today) continue;
      const int due = Due(n);
      if (due <= today && (best == 0 || due < best_due)) best = n, best_due = due;
    }
    if (best == 0) best = New();
    return best ? best : Any();
  }
  void Take(const record::Review& review) override {
    const int n = review.fact.number;
    Asked(n);
    if (n != turn_number_ || review.at - turn_at_ > 60) {
      if (turn_number_) EndTurn();
      turn_number_ = n, turn_at_ = review.at, turn_right_ = true, turn_day_ = review.day;
      ++turns_;
    }
    turn_right_ = turn_right_ && review.right;
    TakeFact(review);
  }

 protected:
  struct Item {
    int reviews = 0, last_day = 0, box = 0, repetitions = 0, interval = 0;
    double ease = 2.5;
  };
  virtual int Due(int n) const = 0;
  // The element's review: `right` its whole turn; `first_today` whether it is the day's first.
  virtual void Review(Item& item, bool right, bool first_today) = 0;
  virtual void TakeFact(const record::Review&) {}
  std::vector<Item> items_ = std::vector<Item>(record::kElements + 1);

 private:
  void EndTurn() {
    Item& it = items_[size_t(turn_number_)];
    Review(it, turn_right_, it.reviews == 0 || it.last_day != turn_day_);
    ++it.reviews;
    it.last_day = turn_day_;
    if (reask_ && !turn_right_) waiting_.push_back({turn_number_, turns_});
  }
  int Reask() {
    if (turn_number_) EndTurn(), turn_number_ = 0;
    for (size_t i = 0; i < waiting_.size(); ++i) {
      if (turns_ - waiting_[i].second >= 2) {
        const int n = waiting_[i].first;
        waiting_.erase(waiting_.begin() + long(i));
        return n;
      }
    }
    return 0;
  }
  bool reask_;
  int turn_number_ = 0, turn_day_ = 0, turns_ = 0;
  int64_t turn_at_ = 0;
  bool turn_right_ = true;
  std::vector<std::pair<int, int>> waiting_;  // a miss and the turn it was missed in
};

class Leitner : public ElementSchedule {
 public:
  Leitner(uint64_t seed, const Setting& setting) : ElementSchedule(seed, setting, false) {}

 private:
  int Due(int n) const override {
    const Item& it = items_[size_t(n)];
    return it.last_day + (1 << (it.box - 1));
  }
  void Review(Item& it, bool right, bool first_today) override {
    if (!right) {
      it.box = 1;
    } else if (first_today) {
      it.box = std::min(it.box + 1, 5);
    }
  }
};

class Sm2 : public ElementSchedule {
 public:
  Sm2(uint64_t seed, const Setting& setting) : ElementSchedule(seed, setting, true) {}

 private:
  int Due(int n) const override { return items_[size_t(n)].last_day + items_[size_t(n)].interval; }
  void Review(Item& it, bool right, bool first_today) override {
    if (!first_today) return;  // the day's repeats change nothing
    const int q = right ? 4 : 2;
    if (q < 3) {
      it.repetitions = 0, it.interval = 1;
    } else {
      ++it.repetitions;
      it.interval = it.repetitions == 1   ? 1
                    : it.repetitions == 2 ? 6
                                          : int(std::lround(it.interval * it.ease));
    }
    it.ease = std::max(1.3, it.ease + 0.1 - (5 - q) * (0.08 + (5 - q) * 0.02));
  }
};

class Fsrs : public ElementSchedule {
 public:
  Fsrs(uint64_t seed, const Setting& setting)
      : ElementSchedule(seed, setting, true), facts_(record::kFactSlots) {}

 private:
  int Due(int n) const override {
    int due = 1 << 30;
    for (record::Kind asked : {record::Kind::Number, record::Kind::Symbol}) {
      const record::FactState& s =
          facts_[size_t(record::Fact{n, record::Kind::Name, asked}.Index())];
      if (s.reviews) due = std::min(due, record::DueDay(s, model_));
    }
    return due;
  }
  void Review(Item&, bool, bool) override {}
  void TakeFact(const record::Review& review) override {
    record::Take(facts_[size_t(review.fact.Index())], model_, review, 0);
  }
  record::fsrs::Model model_;
  std::vector<record::FactState> facts_;
};

class Ours : public Schedule {
 public:
  explicit Ours(const Setting& setting) : setting_(setting) {}
  int Choose(int64_t now) override {
    return schedule_.Choose(setting_.low, setting_.high, record::Kind::Name, now);
  }
  void Take(const record::Review& review) override { schedule_.Take(review); }
  double Chance(const record::Fact& fact, int64_t at) const override {
    return schedule_.Chance(fact, at);
  }

 private:
  const Setting setting_;
  record::ReviewSchedule schedule_;
};

// The schedule that knows the learner's true memory. It plans: for each element, asking it now and
// up to kPlanned - 1 more times in the turns that follow, the answers right or wrong as likely as
// the learner's true memory says; it asks the element whose plan adds most to the recall on the day
// of the test for each turn it takes, and plans again at the next turn. (One asking at a time
// cannot see that a memory which grows with each right answer is worth building over several.)
class Oracle : public Schedule {
 public:
  static constexpr int kPlanned = 4;
  static constexpr int64_t kTurnSeconds = 30;

  explicit Oracle(const Setting& setting) : setting_(setting) {}
  int Choose(int64_t now) override {
    const int today = record::CalendarDay(now);  // the plan's askings are minutes apart
    int best = setting_.low;
    double best_gain = -1;
    for (int n = setting_.low; n <= setting_.high; ++n) {
      double gain[kPlanned] = {};
      for (record::Kind asked : {record::Kind::Number, record::Kind::Symbol}) {
        const record::Fact fact{n, record::Kind::Name, asked};
        const double without = setting_.learner->Recall(fact, setting_.test_at);
        std::vector<record::Review> reviews;
        Plan(fact, reviews, now, today, 1, gain);
        for (double& g : gain) g -= without;
      }
      for (int k = 1; k <= kPlanned; ++k) {
        if (gain[k - 1] / k > best_gain + 1e-12) best = n, best_gain = gain[k - 1] / k;
      }
    }
    return best;
  }
  void Take(const record::Review&) override {}

 private:
  // Adds to recall[k - 1], for each k up to kPlanned, the recall at the test after k askings:
  // `reviews` (whose answers come as they do in the chance `chance`), then the rest from `at`,
  // a turn apart, each answer right or wrong in its chance. Each path is walked once.
  void Plan(const record::Fact& fact, std::vector<record::Review>& reviews, int64_t at, int today,
            double chance, double recall[kPlanned]) const {
    const Learner& learner = *setting_.learner;
    if (!reviews.empty()) {
      recall[reviews.size() - 1] += chance * learner.RecallAfter(fact, reviews, setting_.test_at);
    }
    if (reviews.size() == size_t(kPlanned)) return;
    const double p = learner.RecallAfter(fact, reviews, at);
    for (const bool right : {true, false}) {
      const double answered = right ? p : 1 - p;
      if (answered <= 0) continue;
      reviews.push_back({at, today, fact, right});
      Plan(fact, reviews, at + kTurnSeconds, today, chance * answered, recall);
      reviews.pop_back();
    }
  }

  const Setting setting_;
};

}  // namespace

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Random:
      return "random (the default quiz)";
    case Kind::Leitner:
      return "classic Leitner, 1-2-4-8-16 days";
    case Kind::Sm2:
      return "SM-2";
    case Kind::Fsrs:
      return "FSRS-6 at retention 0.9";
    case Kind::Review:
      return "TESSIVAR_QUIZ=review";
    case Kind::Oracle:
      return "oracle (knows the true memory)";
  }
  return "";
}

std::unique_ptr<Schedule> MakeSchedule(Kind kind, uint64_t seed, const Setting& setting) {
  switch (kind) {
    case Kind::Random:
      return std::make_unique<RandomSchedule>(seed, setting);
    case Kind::Leitner:
      return std::make_unique<Leitner>(seed, setting);
    case Kind::Sm2:
      return std::make_unique<Sm2>(seed, setting);
    case Kind::Fsrs:
      return std::make_unique<Fsrs>(seed, setting);
    case Kind::Review:
      return std::make_unique<Ours>(setting);
    case Kind::Oracle:
      return std::make_unique<Oracle>(setting);
  }
  return nullptr;
}

}  // namespace bench
