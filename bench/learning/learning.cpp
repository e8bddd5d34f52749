// What each schedule teaches: simulated learners of three kinds of memory take quiz 1 (given
// the name, the atomic number and then the symbol) for 40 turns on each of days 0, 1 and 3,
// quizzed by each schedule, and are tested on all 118 elements on day 7. A row is 200
// learners; the figure is the elements recalled on day 7 (each element by the chance of
// recalling its number and its symbol, half each), its mean and standard deviation.
//
//   tessivar-learning [LEARNERS]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/learning/learners.h"
#include "bench/learning/schedules.h"
#include "record/calendar.h"

namespace {

using record::Fact;
using record::Kind;

constexpr int64_t kDay0 = 1'798'221'600;  // 2026-12-25T18:00:00Z, a session's start
constexpr int kSessionDays[] = {0, 1, 3};
constexpr int kTurnsPerSession = 40, kTestDay = 7;
constexpr int64_t kSecondsPerAnswer = 10;

double Learn(bench::Model model, bench::Kind kind, uint64_t seed) {
  std::unique_ptr<bench::Learner> learner = bench::MakeLearner(model);
  std::unique_ptr<bench::Schedule> schedule = bench::MakeSchedule(kind, seed);
  std::mt19937_64 random(seed * 7919 + 17);
  std::uniform_real_distribution<double> chance(0, 1);
  for (int day : kSessionDays) {
    int64_t at = kDay0 + day * record::kSecondsPerDay;
    for (int turn = 0; turn < kTurnsPerSession; ++turn) {
      const int n = schedule->Choose(at);
      for (Kind asked : {Kind::Number, Kind::Symbol}) {
        at += kSecondsPerAnswer;
        const Fact fact{n, Kind::Name, asked};
        const bool right = chance(random) < learner->Recall(fact, at);
        const record::Review review{at, record::CalendarDay(at), fact, right};
        learner->Learn(review);
        schedule->Take(review);
      }
      at += kSecondsPerAnswer;
    }
  }
  const int64_t test = kDay0 + kTestDay * record::kSecondsPerDay;
  double recalled = 0;
  for (int n = 1; n <= record::kElements; ++n) {
    for (Kind asked : {Kind::Number, Kind::Symbol}) {
      recalled += learner->Recall({n, Kind::Name, asked}, test) / 2;
    }
  }
  return recalled;
}

}  // namespace

int main(int argc, char** argv) {
  const int learners = argc > 1 ? std::atoi(argv[1]) : 200;
  setenv("TZ", "UTC", 1);
  tzset();
  std::printf("Elements recalled on day %d of %d (%d learners a row: mean and SD)\n\n", kTestDay,
              record::kElements, learners);
  std::printf("| schedule | A | B | C |\n|---|---|---|---|\n");
  for (bench::Kind kind : bench::kKinds) {
    std::printf("| %s |", bench::KindName(kind));
    for (bench::Model model : bench::kModels) {
      double sum = 0, squares = 0;
      for (int i = 0; i < learners; ++i) {
        const double r = Learn(model, kind, uint64_t(i) + 1);
        sum += r;
        squares += r * r;
      }
      const double mean = sum / learners;
      const double sd = std::sqrt(std::max(0.0, squares / learners - mean * mean));
      std::printf(" %.1f (%.1f) |", mean, sd);
    }
    std::printf("\n");
    std::fflush(stdout);
  }
  return 0;
}
