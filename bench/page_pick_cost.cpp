// What the review schedule's pick costs in the web page: the page's record held in memory
// (record::AnswerLog, in WebAssembly as the page has it) with a million answers (a learner's
// years) taken in, then asked for the next question, the first time (which reads the latest
// answers) and then turn after turn, each turn's two answers kept. Built for node by the web
// build when asked for:
//
//   cmake --build build-web --target tessivar-page-pick-cost
//   node build-web/tessivar-page-pick-cost.js [answers, default 1000000]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/pick_turns.h"
#include "record/answer_log.h"
#include "record/calendar.h"

int main(int argc, char** argv) {
  const int answers = argc > 1 ? std::atoi(argv[1]) : 1000000;
  // The same answers as tessivar-pick-cost's record.
  std::vector<record::AnswerRow> rows;
  rows.reserve(size_t(answers));
  const int64_t now = record::Now();
  for (int i = 0; i < answers; ++i) {
    const bench::PastAnswer a = bench::PastAnswerOf(i, answers, now);
    rows.push_back({a.at, a.number, "", "", "name", a.symbol ? "symbol" : "number", "x", a.right});
  }
  const auto t = std::chrono::steady_clock::now();
  record::AnswerLog log;
  log.AddAll(std::move(rows));
  log.Facts();
  log.UseReview(true);
  std::printf("taken in: %.0f ms (%d answers)\n", bench::Millis(t), answers);
  bench::TimePicks(log);
  return 0;
}
