// The memory model of one fact: FSRS-6, the open spaced-repetition scheduler's formulas with
// its published default parameters. A memory is its stability S (the days after which it is
// recalled nine times in ten) and its difficulty D (1 to 10); each review, rated Again (1),
// Hard (2), Good (3) or Easy (4) after t whole days, makes the next memory.
#pragma once

#include <array>

namespace record::fsrs {

using Weights = std::array<double, 21>;

// FSRS-6's default weights, w0 to w20.
inline constexpr Weights kDefaultWeights = {0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194,
                                            0.001,  1.8722, 0.1666, 0.796,  1.4835, 0.0614, 0.2629,
                                            1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};

enum Rating { Again = 1, Hard = 2, Good = 3, Easy = 4 };

struct Memory {
  double stability = 0;   // 0: never reviewed
  double difficulty = 0;  // 0: never reviewed
  bool Known() const { return stability > 0; }
};

class Model {
 public:
  explicit Model(const Weights& w = kDefaultWeights);

  // The chance of recall after `days` (whole or not) at stability `stability`.
  double Retrievability(double days, double stability) const;
  // The memory after a review rated `rating` `days` whole days after the last (0: the same
  // day, which FSRS takes as a short-term review); a memory not yet known starts anew.
  Memory Next(const Memory& memory, int days, Rating rating) const;
  // The whole days until the chance of recall falls to `retention` (at least 1).
  int Interval(double stability, double retention = 0.9) const;

 private:
  double InitDifficulty(Rating rating) const;
  double NextDifficulty(double difficulty, Rating rating) const;
  double RecallStability(const Memory& m, double r, Rating rating) const;
  double ForgetStability(const Memory& m, double r) const;
  double ShortTermStability(double stability, Rating rating) const;

  Weights w_;
  double decay_, factor_;
};

}  // namespace record::fsrs
