// Simulated learners of the elements: each keeps, for every fact, a memory of its own kind,
// answers right with the chance its memory gives, and learns from every answer shown.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "record/facts.h"

namespace bench {

class Learner {
 public:
  virtual ~Learner() = default;
  // The chance of recalling `fact` at `at` (seconds since 1970).
  virtual double Recall(const record::Fact& fact, int64_t at) const = 0;
  // The fact was asked and answered, then shown with its right answer.
  virtual void Learn(const record::Review& review) = 0;
};

// A: FSRS-5's default learner (its published default weights). B: the same, whose first
// exposure holds a tenth as long.
// C: memory that fades exponentially (a day's stability at the first exposure) and trebles
// with every right answer whatever the gap; a miss halves it (never below a day).
enum class Model { A, B, C };
inline constexpr Model kModels[] = {Model::A, Model::B, Model::C};
const char* ModelName(Model model);
std::unique_ptr<Learner> MakeLearner(Model model);

}  // namespace bench
