#include "record/fsrs.h"

#include <algorithm>
#include <cmath>

namespace record::fsrs {

namespace {

constexpr double kMinStability = 1e-3, kMaxStability = 36500;
constexpr int kMaxInterval = 36500;

double ClampStability(double s) {
  return std::clamp(s, kMinStability, kMaxStability);
}

// Each step's result to eight decimals, as the scheduler's reference implementation keeps
// them, so that a memory reviewed many times stays the same as there.
double Round8(double x) {
  return std::round(x * 1e8) / 1e8;
}

}  // namespace

Model::Model(const Weights& w) : w_(w), decay_(-w[20]) {
  factor_ = Round8(std::exp(std::log(0.9) / decay_) - 1);  // so that R(S, S) = 0.9
}

double Model::Retrievability(double days, double stability) const {
  if (stability <= 0) return 0;
  return Round8(std::pow(1 + factor_ * std::max(days, 0.0) / stability, decay_));
}

double Model::InitDifficulty(Rating rating) const {
  return Round8(w_[4] - std::exp((int(rating) - 1) * w_[5]) + 1);
}

double Model::NextDifficulty(double difficulty, Rating rating) const {
  const double delta = -w_[6] * (int(rating) - 3);
  const double damped = difficulty + Round8(delta * (10 - difficulty) / 9);
  const double reverted = Round8(w_[7] * InitDifficulty(Easy) + (1 - w_[7]) * damped);
  return std::clamp(reverted, 1.0, 10.0);
}

double Model::RecallStability(const Memory& m, double r, Rating rating) const {
  const double hard = rating == Hard ? w_[15] : 1, easy = rating == Easy ? w_[16] : 1;
  const double growth = std::exp(w_[8]) * (11 - m.difficulty) * std::pow(m.stability, -w_[9]) *
                        (std::exp((1 - r) * w_[10]) - 1) * hard * easy;
  return Round8(ClampStability(m.stability * (1 + growth)));
}

double Model::ForgetStability(const Memory& m, double r) const {
  const double forgotten = w_[11] * std::pow(m.difficulty, -w_[12]) *
                           (std::pow(m.stability + 1, w_[13]) - 1) * std::exp((1 - r) * w_[14]);
  const double floor = Round8(m.stability / std::exp(w_[17] * w_[18]));
  return std::clamp(floor, kMinStability, Round8(ClampStability(forgotten)));
}

double Model::ShortTermStability(double stability, Rating rating) const {
  double growth = std::pow(stability, -w_[19]) * std::exp(w_[17] * (int(rating) - 3 + w_[18]));
  if (rating >= Good) growth = std::max(growth, 1.0);
  return Round8(ClampStability(stability * growth));
}

Memory Model::Next(const Memory& memory, int days, Rating rating) const {
  if (!memory.Known()) {
    return {std::max(w_[int(rating) - 1], 0.1), std::clamp(InitDifficulty(rating), 1.0, 10.0)};
  }
  Memory next;
  if (days <= 0) {
    next.stability = ShortTermStability(memory.stability, rating);
  } else {
    const double r = Retrievability(days, memory.stability);
    next.stability =
        rating == Again ? ForgetStability(memory, r) : RecallStability(memory, r, rating);
  }
  next.difficulty = NextDifficulty(memory.difficulty, rating);
  return next;
}

int Model::Interval(double stability, double retention) const {
  const double modifier = Round8((std::pow(retention, 1 / decay_) - 1) / factor_);
  return std::clamp(int(std::lround(stability * modifier)), 1, kMaxInterval);
}

}  // namespace record::fsrs
