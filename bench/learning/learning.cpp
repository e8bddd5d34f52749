// What each schedule teaches: simulated learners of several kinds take quiz 1 (given the
// name, the atomic number and then the symbol) in several ways of studying, quizzed by each
// schedule, and are tested on every element of the range on the day of the test. A cell is
// the elements recalled then (each element by the chance of recalling its number and its
// symbol, half each): the mean and standard deviation over the learners of the row.
//
// Learners and ways of studying marked "held out" were not looked at when the review schedule
// was made: they check it. For review, beside each row: how many elements the first 20 turns
// of the first day asked, the longest run of one element in consecutive turns, and how far the
// chance of recall it shows is from the learner's true chance (the largest gap of any tenth of
// the scale, over the row's learners), on the day of the test and at the start of each later
// session. With --bands, each of those tenths follows the row: the mean chance shown, the mean
// true chance and how many facts it holds; with --only TEXT, only the learners whose name
// holds TEXT.
//
//   tessivar-learning [LEARNERS] [--bands] [--only TEXT]
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/learning/learners.h"
#include "bench/learning/schedules.h"
#include "record/calendar.h"

namespace {

using record::Fact;
using record::Kind;

constexpr int64_t kDay0 = 1'798'221'600;  // 2026-12-25T18:00:00Z, a session's start
constexpr int64_t kSecondsPerAnswer = 10;

struct Study {
  const char* name;
  int low, high;
  std::vector<int> days;
  int turns, test_day;
  bool held_out;
};
const Study kStudies[] = {
    {"quiz 1 over 1-118, 40 turns on days 0, 1 and 3, tested on day 7",
     1,
     118,
     {0, 1, 3},
     40,
     7,
     false},
    {"five short sessions over 1-118, 20 turns on days 0 to 4, tested on day 10",
     1,
     118,
     {0, 1, 2, 3, 4},
     20,
     10,
     false},
    {"a class's range, 1-36, 30 turns on days 0, 2 and 4, tested on day 7",
     1,
     36,
     {0, 2, 4},
     30,
     7,
     true},
    {"one long session over 1-118, 150 turns on day 0, tested on day 7", 1, 118, {0}, 150, 7, true},
    {"a test a month later, 40 turns on days 0, 1, 3 and 7 over 1-118, tested on day 30",
     1,
     118,
     {0, 1, 3, 7},
     40,
     30,
     true},
    {"a session a week over 1-54, 30 turns on days 0 and 7, tested on day 14",
     1,
     54,
     {0, 7},
     30,
     14,
     true},
};

// The chance shown beside the truth, by tenths of the scale.
struct Calibration {
  std::array<double, 10> shown{}, truth{};
  std::array<int, 10> count{};
  void Add(double chance, double true_chance) {
    const size_t band = size_t(std::min(9, int(chance * 10)));
    shown[band] += chance, truth[band] += true_chance, ++count[band];
  }
  void Merge(const Calibration& o) {
    for (size_t b = 0; b < 10; ++b) {
      shown[b] += o.shown[b], truth[b] += o.truth[b], count[b] += o.count[b];
    }
  }
  void Print(const char* when) const {
    std::printf("  - %s:", when);
    for (size_t b = 0; b < 10; ++b) {
      if (count[b] > 0) {
        std::printf(" %.2f shown, %.2f true (%d);", shown[b] / count[b], truth[b] / count[b],
                    count[b]);
      }
    }
    std::printf("\n");
  }
  // The largest gap in a tenth that holds enough to tell (at least 30 facts); -1: none does.
  double Gap() const {
    double gap = -1;
    for (size_t b = 0; b < 10; ++b) {
      if (count[b] >= 30) gap = std::max(gap, std::fabs(shown[b] - truth[b]) / count[b]);
    }
    return gap;
  }
};

struct Outcome {
  double recalled = 0;
  int first_twenty = 0, longest_run = 0;
  Calibration at_test, at_sessions;
};

std::string Percent(double gap) {
  return gap < 0 ? "-" : std::to_string(int(std::lround(gap * 100))) + " %";
}

void Calibrate(const bench::Schedule& schedule, const bench::Learner& learner, const Study& study,
               int64_t at, Calibration& c) {
  for (int n = study.low; n <= study.high; ++n) {
    for (Kind asked : {Kind::Number, Kind::Symbol}) {
      const Fact fact{n, Kind::Name, asked};
      const double chance = schedule.Chance(fact, at);
      if (chance >= 0) c.Add(chance, learner.Recall(fact, at));
    }
  }
}

Outcome Learn(const bench::LearnerProfile& profile, const Study& study, bench::Kind kind,
              uint64_t seed) {
  std::unique_ptr<bench::Learner> learner = bench::MakeLearner(profile, seed);
  const int64_t test = kDay0 + study.test_day * record::kSecondsPerDay;
  std::unique_ptr<bench::Schedule> schedule =
      bench::MakeSchedule(kind, seed, {study.low, study.high, learner.get(), test});
  std::mt19937_64 random(seed * 7919 + 17);
  std::uniform_real_distribution<double> chance(0, 1);
  Outcome out;
  std::vector<bool> met(record::kElements + 1);
  int last = 0, run = 0;
  for (int day : study.days) {
    int64_t at = kDay0 + day * record::kSecondsPerDay;
    if (day > 0) Calibrate(*schedule, *learner, study, at, out.at_sessions);
    for (int turn = 0; turn < study.turns; ++turn) {
      const int n = schedule->Choose(at);
      run = n == last ? run + 1 : 1, last = n;
      out.longest_run = std::max(out.longest_run, run);
      if (day == 0 && turn < 20 && !met[size_t(n)]) met[size_t(n)] = true, ++out.first_twenty;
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
  Calibrate(*schedule, *learner, study, test, out.at_test);
  for (int n = study.low; n <= study.high; ++n) {
    for (Kind asked : {Kind::Number, Kind::Symbol}) {
      out.recalled += learner->Recall({n, Kind::Name, asked}, test) / 2;
    }
  }
  return out;
}

// A row's learners, each in a thread of its own in turn.
std::vector<Outcome> LearnAll(const bench::LearnerProfile& profile, const Study& study,
                              bench::Kind kind, int learners) {
  std::vector<Outcome> outcomes(static_cast<size_t>(learners));
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      for (size_t i = t; i < outcomes.size(); i += threads) {
        outcomes[i] = Learn(profile, study, kind, uint64_t(i) + 1);
      }
    });
  }
  for (std::thread& thread : pool) thread.join();
  return outcomes;
}

struct Options {
  int learners = 100;
  bool bands = false;
  const char* only = nullptr;
};

void Row(const bench::LearnerProfile& profile, const Study& study, const Options& options) {
  const int learners = options.learners;
  std::printf("| %s%s |", profile.name, profile.held_out ? " (held out)" : "");
  double best_anchor = 0, review = 0;
  Outcome sense;
  for (bench::Kind kind : bench::kKinds) {
    const std::vector<Outcome> outcomes = LearnAll(profile, study, kind, learners);
    double sum = 0, squares = 0;
    for (const Outcome& o : outcomes) sum += o.recalled, squares += o.recalled * o.recalled;
    const double mean = sum / learners;
    const double sd = std::sqrt(std::max(0.0, squares / learners - mean * mean));
    std::printf(" %.1f (%.1f) |", mean, sd);
    if (kind == bench::Kind::Review) {
      review = mean;
      sense.first_twenty = 1 << 30;
      for (const Outcome& o : outcomes) {
        sense.first_twenty = std::min(sense.first_twenty, o.first_twenty);
        sense.longest_run = std::max(sense.longest_run, o.longest_run);
        sense.at_test.Merge(o.at_test);
        sense.at_sessions.Merge(o.at_sessions);
      }
    } else if (kind != bench::Kind::Oracle) {
      best_anchor = std::max(best_anchor, mean);
    }
  }
  std::printf(" %+.1f | %d | %d | %s | %s |\n", review - best_anchor, sense.first_twenty,
              sense.longest_run, Percent(sense.at_test.Gap()).c_str(),
              Percent(sense.at_sessions.Gap()).c_str());
  if (options.bands) {
    sense.at_test.Print("at the test");
    sense.at_sessions.Print("at later sessions' starts");
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--bands") == 0) {
      options.bands = true;
    } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
      options.only = argv[++i];
    } else if (std::atoi(argv[i]) > 0) {
      options.learners = std::atoi(argv[i]);
    } else {
      std::fprintf(stderr, "usage: tessivar-learning [LEARNERS] [--bands] [--only TEXT]\n");
      return 2;
    }
  }
  const int learners = options.learners;
  setenv("TZ", "UTC", 1);
  tzset();
  std::printf("Elements recalled on the day of the test (%d learners a row: mean and SD)\n",
              learners);
  for (const Study& study : kStudies) {
    std::printf("\n%s%s, of %d elements\n\n| learner |", study.name,
                study.held_out ? " (held out)" : "", study.high - study.low + 1);
    for (bench::Kind kind : bench::kKinds) std::printf(" %s |", bench::KindName(kind));
    std::printf(
        " review - best anchor | fewest met in 20 turns | longest run | chance off by, at the test "
        "| at later sessions' starts |\n|---|");
    for (size_t i = 0; i < std::size(bench::kKinds) + 5; ++i) std::printf("---|");
    std::printf("\n");
    for (const bench::LearnerProfile& profile : bench::kLearners) {
      if (!options.only || std::strstr(profile.name, options.only)) Row(profile, study, options);
    }
  }
  return 0;
}
