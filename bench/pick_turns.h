// What both pick-cost benches share: the answers of a learner's years, a turn of two every 30 s
// over the elements, and the picks timed on a record that holds them.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "record/learner_record.h"

namespace bench {

inline double Millis(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
      .count();
}

// The i-th of `answers` answers ending now (`now`): given the name, asked the number or (every
// second answer) the symbol, right seven times in ten.
struct PastAnswer {
  int64_t at;
  int number;
  bool symbol, right;
};
inline PastAnswer PastAnswerOf(int i, int answers, int64_t now) {
  return {now - int64_t(answers) * 15 + int64_t(i) * 15, 1 + (i / 2 * 7919) % 118, i % 2 != 0,
          (i * 2654435761u) % 10 < 7};
}

// The first pick of a session on `kept`, then 200 turns, each turn's two answers kept: their
// times printed.
inline void TimePicks(record::Recorder& kept) {
  auto t = std::chrono::steady_clock::now();
  int n = kept.ReviewPick(1, 118, record::Kind::Name);
  std::printf("the first pick: %.1f ms\n", Millis(t));
  std::vector<double> picks;
  for (int turn = 0; turn < 200; ++turn) {
    for (record::Kind asked : {record::Kind::Number, record::Kind::Symbol}) {
      kept.Answer({n, "X", "Element"}, record::Kind::Name, asked, "x", turn % 3 != 0);
    }
    t = std::chrono::steady_clock::now();
    n = kept.ReviewPick(1, 118, record::Kind::Name);
    picks.push_back(Millis(t));
  }
  std::sort(picks.begin(), picks.end());
  std::printf("a pick after that: median %.2f ms, worst %.2f ms (200 turns)\n",
              picks[picks.size() / 2], picks.back());
}

}  // namespace bench
