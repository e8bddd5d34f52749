// The learner's record on its own: the memory of each fact, the review schedule's choices and
// what it learns of the learner, the learner's calendar days, the record held in memory and
// its lines, the earlier page's record, and what the learner sees of it. The SQLite store and
// its files: record_store_test.cpp.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <thread>

#include "record/answer_log.h"
#include "record/calendar.h"
#include "record/progress_report.h"
#include "record/review_schedule.h"
#include "record/store.h"
#include "tests/support/record_fixtures.h"
#include "tests/support/session.h"

using namespace testing_support;

namespace {

using record::Fact;
using record::FactState;
using record::Kind;
using record::Review;

// The memory model of each fact against the reference, ts-fsrs (tests/web/fsrs_reference.mjs,
// the version tests/web/package.json pins): for each review of a table of histories, the
// same stability, difficulty and chance of recall a day later (to 1e-6) and the same next
// interval.
TEST(LearnerRecord, TheMemoryModelIsFsrs6AsTsFsrsHasIt) {
  const std::string web = std::string(TESSIVAR_SOURCE_DIR) + "/tests/web";
  if (!std::filesystem::exists(web + "/node_modules/ts-fsrs") ||
      std::system("node -v >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "node and tests/web's packages are needed (npm ci in tests/web)";
  }
  // Days since the review before and the rating (1 Again, 2 Hard, 3 Good, 4 Easy).
  const std::vector<std::vector<std::pair<int, int>>> histories = {
      {{0, 3}, {1, 3}, {3, 3}, {8, 3}, {21, 3}, {60, 3}},
      {{0, 1}, {0, 3}, {1, 3}, {3, 1}, {1, 3}, {4, 3}},
      {{0, 3}, {0, 3}, {0, 3}, {1, 1}, {0, 1}, {0, 3}},
      {{0, 4}, {10, 2}, {30, 1}, {2, 4}, {365, 3}},
      {{0, 2}, {2, 2}, {5, 3}, {100, 1}, {1, 2}},
      {{0, 1}, {7, 1}, {30, 1}, {90, 3}, {3000, 4}},
  };
  TempDir dir;
  std::string input;
  for (const auto& history : histories) {
    for (const auto& [days, rating] : history) {
      input += std::to_string(days) + ":" + std::to_string(rating) + " ";
    }
    input += "\n";
  }
  dir.Write("histories", input);
  const std::string command = "cd " + web + " && node fsrs_reference.mjs < " +
                              dir.File("histories") + " > " + dir.File("out");
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::istringstream reference(dir.Read("out"));
  const record::fsrs::Model model;
  int checked = 0;
  for (const auto& history : histories) {
    record::fsrs::Memory memory;
    for (const auto& [days, rating] : history) {
      memory = model.Next(memory, days, record::fsrs::Rating(rating));
      double s = 0, d = 0, r = 0;
      int interval = 0;
      ASSERT_TRUE(reference >> s >> d >> r >> interval);
      SCOPED_TRACE("review " + std::to_string(checked) + ": " + std::to_string(days) +
                   " days, rating " + std::to_string(rating));
      EXPECT_NEAR(memory.stability, s, 1e-6);
      EXPECT_NEAR(memory.difficulty, d, 1e-6);
      EXPECT_NEAR(model.Retrievability(1, memory.stability), r, 1e-6);
      EXPECT_EQ(model.Interval(memory.stability), interval);
      ++checked;
    }
  }
  EXPECT_EQ(checked, 33);
}

// The review schedule's choices: an element never asked before, the first of the range;
// nothing outside the range; a miss asked again after two other questions on the first day,
// never at once; the next day, what was asked before comes first; a turn given the number
// weighs the facts that turn asks.
TEST(LearnerRecord, TheReviewSchedulesChoice) {
  TimeZone utc("UTC0");
  record::ReviewSchedule s;
  EXPECT_EQ(s.Choose(5, 7, Kind::Name, kT0), 5);
  EXPECT_EQ(s.Choose(200, 300, Kind::Name, kT0), 0);
  TurnOf(s, kT0, 5, false, false);
  const int second = s.Choose(5, 7, Kind::Name, kT0 + 30);
  EXPECT_NE(second, 5);
  TurnOf(s, kT0 + 30, second, true);
  const int third = s.Choose(5, 7, Kind::Name, kT0 + 60);
  EXPECT_TRUE(third != 5 && third != second) << third;
  TurnOf(s, kT0 + 60, third, true);
  EXPECT_EQ(s.Choose(5, 7, Kind::Name, kT0 + 90), 5) << "the miss, after two others";
  EXPECT_NE(s.Choose(6, 7, Kind::Name, kT0 + 90), 5) << "only within the range";
  // A day later a fact of yesterday is asked before any new one.
  const int next_day = s.Choose(5, 9, Kind::Name, kT0 + kDay);
  EXPECT_TRUE(next_day >= 5 && next_day <= 7) << next_day;
  // Given the number, the facts of the name-given turns are others: all new.
  const int given_number = s.Choose(5, 9, Kind::Number, kT0 + 90);
  EXPECT_TRUE(given_number >= 5 && given_number <= 9) << given_number;
  // A range of one element: that element, turn after turn.
  EXPECT_EQ(s.Choose(8, 8, Kind::Name, kT0 + 120), 8);
}

// Learners the schedule meets, answering quiz 1 over the whole table turn by turn: one who
// answers everything right meets many elements and never one three turns running (nor two),
// and so does one who knows everything but slips on a symbol now and then (the element's
// number was known: a slip, not a new element to learn from); a pupil who knows the first
// twenty elements and learns each other one from its first answer shown is not asked again
// what they knew, and meets new ones on the first day, few of the twenty (the schedule looks
// for where what they know ends rather than going through it); one who never answers right is
// still asked all round, each element at most four times a day.
TEST(LearnerRecord, TheScheduleSpendsTheTurnsWhereTheyAdd) {
  TimeZone utc("UTC0");
  using Right = std::function<bool(int number, bool met)>;
  struct Case {
    const char* what;
    Right right, symbol_right;  // the number's answer, the symbol's (none: as the number's)
    int days, turns, least_met;
    int most_known_met = 40;  // of the elements met on the first day, at most so many known
  };
  const auto always = [](int, bool) { return true; };
  const Case cases[] = {
      {"knows everything", always, nullptr, 1, 20, 15},
      {"knows everything, slips on the symbol of 1, 5, 9, ... at first", always,
       [](int n, bool met) { return met || n % 4 != 1; }, 1, 20, 15},
      {"knows 1-20, learns the rest at once", [](int n, bool met) { return n <= 20 || met; },
       nullptr, 3, 40, 30, 5},
      {"never right", [](int, bool) { return false; }, nullptr, 1, 40, 10},
  };
  for (const Case& c : cases) {
    record::ReviewSchedule s;
    std::vector<int> asked_today(record::kElements + 1), asked(record::kElements + 1);
    std::vector<bool> met(record::kElements + 1), knew(record::kElements + 1);
    int distinct = 0, before = 0, known_again = 0, known_met = 0;
    for (int day = 0; day < c.days; ++day) {
      std::fill(asked_today.begin(), asked_today.end(), 0);
      int64_t at = kT0 + day * kDay;
      for (int turn = 0; turn < c.turns; ++turn, at += 30) {
        const int n = s.Choose(1, 118, Kind::Name, at);
        ASSERT_TRUE(n >= 1 && n <= 118) << c.what;
        EXPECT_NE(n, before) << c.what << ": the same element two turns running";
        before = n;
        distinct += !met[size_t(n)];
        // What the learner answered right at its first meeting, they knew.
        known_again += knew[size_t(n)];
        EXPECT_LE(++asked_today[size_t(n)], 4) << c.what << ": element " << n;
        const bool right = c.right(n, met[size_t(n)]);
        const bool symbol = (c.symbol_right ? c.symbol_right : c.right)(n, met[size_t(n)]);
        TurnOf(s, at, n, right, symbol);
        knew[size_t(n)] = !met[size_t(n)] && right && symbol;
        known_met += knew[size_t(n)];
        met[size_t(n)] = true;
      }
      if (day == 0) {
        EXPECT_GE(distinct, c.least_met) << c.what;
        EXPECT_LE(known_met, c.most_known_met) << c.what;
      }
    }
    EXPECT_EQ(known_again, 0) << c.what;
  }
}

// One long session over 1-30 of a learner who learns each element from its first answer shown:
// once every element is met, the turns go back to those met longest ago, not to those just
// learnt (askings spaced out within a session are recalled better later by many learners, and
// nothing of a first session tells whether this learner is one of them).
TEST(LearnerRecord, TheScheduleSpacesOutASessionsAskings) {
  TimeZone utc("UTC0");
  record::ReviewSchedule s;
  std::vector<int> meeting(record::kElements + 1, -1);  // which element met, in order
  int met = 0, after_all_met = 0;
  int64_t at = kT0;
  for (int turn = 0; turn < 60 && after_all_met < 10; ++turn, at += 30) {
    const int n = s.Choose(1, 30, Kind::Name, at);
    const bool first = meeting[size_t(n)] < 0;
    if (first) {
      meeting[size_t(n)] = met++;
    } else if (met == 30) {
      ++after_all_met;
      EXPECT_LT(meeting[size_t(n)], 15) << "element " << n << ", turn " << turn;
    }
    TurnOf(s, at, n, !first, !first);
  }
  EXPECT_EQ(after_all_met, 10);
}

// The day an answer belongs to is the learner's calendar day: local midnight parts two answers
// twenty minutes apart, a day of twenty-three hours is a day, and a change of time zone moves
// the calendar with the learner.
TEST(LearnerRecord, DaysAreTheLearnersCalendarDays) {
  TimeZone tz("UTC0");
  const int64_t before_midnight = 1'798'156'200;  // 2026-12-24T23:50:00Z
  EXPECT_EQ(record::CalendarDay(before_midnight + 20 * 60) - record::CalendarDay(before_midnight),
            1);
  tz.Set("EST5");  // 18:50 and 19:10 the same evening
  EXPECT_EQ(record::CalendarDay(before_midnight + 20 * 60), record::CalendarDay(before_midnight));

  // Missed at 18:10, the fact is due at 17:00 the next day (not 24 hours to the second).
  tz.Set("UTC0");
  const record::fsrs::Model model;
  FactState f;
  const int64_t evening = kT0 + 10 * 60;
  record::Take(f, model, At(evening, 8, Kind::Number, false), 1);
  EXPECT_LE(record::DueDay(f, model), record::CalendarDay(evening + 23 * 3600));

  // Right at 23:50, right again at 00:10: the second is a review of the next day, which
  // strengthens the memory as FSRS's reviews after a day do; at 23:55 it is a review of the
  // same day, which hardly does.
  FactState next_day, same_day;
  record::Take(next_day, model, At(before_midnight, 8, Kind::Number, true), 1);
  same_day = next_day;
  record::Take(next_day, model, At(before_midnight + 20 * 60, 8, Kind::Number, true), 2);
  record::Take(same_day, model, At(before_midnight + 5 * 60, 8, Kind::Number, true), 2);
  EXPECT_GT(next_day.memory.stability, 2 * same_day.memory.stability);

  // Moved from UTC to UTC+5 at 20:30 UTC: it is 01:30 the next day where the learner is now.
  FactState moved;
  record::Take(moved, model, At(kT0 + 2 * 3600, 8, Kind::Number, true), 1);
  tz.Set("XXX-5");
  const Review later = At(kT0 + 2 * 3600 + 30 * 60, 8, Kind::Number, true);
  EXPECT_EQ(later.day, moved.last_day + 1);
}

// A fact learnt here has no chance until the learner has answered kJudgedAfter questions half
// a day or more after they last met them; one known before has its chance at once. Then the
// chance of what was learnt once is below that of what was known before, which holds for years.
TEST(LearnerRecord, TheChanceOfWhatIsLearntWaitsForAnswersAcrossDays) {
  TimeZone utc("UTC0");
  record::ReviewSchedule s;
  const Fact learnt{26, Kind::Name, Kind::Number}, brought{79, Kind::Name, Kind::Number};
  s.Take(At(kT0, 26, Kind::Number, false));
  s.Take(At(kT0 + 60, 26, Kind::Number, true));
  s.Take(At(kT0 + 120, 79, Kind::Number, true));
  for (int n = 1; n <= 20; ++n) s.Take(At(kT0 + 200 + n, n, Kind::Number, false));
  EXPECT_EQ(s.Chance(learnt, kT0 + 3600), -1);
  EXPECT_GE(s.Chance(brought, kT0 + 3600), 0.9);
  for (int n = 1; n <= 20; ++n) {
    EXPECT_EQ(s.Chance(learnt, kT0 + kDay), -1) << "after " << n - 1 << " answers";
    s.Take(At(kT0 + kDay + n, n, Kind::Number, true));
  }
  const double chance = s.Chance(learnt, kT0 + kDay + 60);
  EXPECT_GE(chance, 0);
  EXPECT_LT(chance, s.Chance(brought, kT0 + kDay + 60));
  // What the learner knew before they met it here they have held for years: a year on, they
  // still recall it nine times in ten.
  EXPECT_GE(s.Chance(brought, kT0 + 365 * kDay), 0.9);
  // A miss of what was known before: learnt again, so it waits too (in a schedule that has
  // no answers across days).
  record::ReviewSchedule missed;
  missed.Take(At(kT0, 79, Kind::Number, true));
  missed.Take(At(kT0 + 60, 79, Kind::Number, false));
  EXPECT_EQ(missed.Chance(brought, kT0 + 3600), -1);
}

// A right first answer may have been a guess: what the learner brought is shown recalled as often
// as such facts were right when asked again on a later day. Sixty elements right at their first
// answer, thirty of them asked again the next day: a learner who knows them is right at every
// one, one who guessed at one in four; the other thirty are then shown so.
TEST(LearnerRecord, WhatWasBroughtIsShownAsOftenRightAsItWasLater) {
  TimeZone utc("UTC0");
  for (int right_in_four : {4, 1}) {
    record::ReviewSchedule s;
    for (int n = 1; n <= 60; ++n) s.Take(At(kT0 + n * 30, n, Kind::Number, true));
    for (int n = 1; n <= 30; ++n) {
      s.Take(At(kT0 + kDay + n * 30, n, Kind::Number, n % 4 < right_in_four));
    }
    for (int n : {31, 60}) {
      const double chance = s.Chance({n, Kind::Name, Kind::Number}, kT0 + 2 * kDay);
      if (right_in_four == 4) {
        EXPECT_GE(chance, 0.95) << n;
      } else {
        EXPECT_GE(chance, 0) << n;
        EXPECT_LT(chance, 0.75) << n << ": a guess right at first";
      }
    }
  }
}

// A memory that grows with every right answer loses half of it at a miss, but the answer
// shown is learnt again: however often the fact is missed, it is held at least as long as at
// its first exposure. Each case: the answers a day apart, and the stability after them in
// first exposures and growths (the memory fades as e^(-days / stability)).
TEST(LearnerRecord, AGrowingMemoryMissedIsLearntAgain) {
  TimeZone utc("UTC0");
  struct Case {
    std::vector<bool> answers;
    int growths;  // the stability is first * growth^growths / 2^halvings
    int halvings;
  };
  const Case cases[] = {
      {{false, false}, 0, 0},
      {{false, false, false, false}, 0, 0},
      {{false, true, true, false}, 2, 1},
      {{false, true, false, false}, 0, 0},
  };
  record::ReviewSchedule probe;
  for (size_t k = 0; k < probe.kinds().size(); ++k) {
    const record::LearnerKind& kind = probe.kinds()[k];
    if (kind.growth == 0) continue;
    for (const Case& c : cases) {
      record::ReviewSchedule s;
      const Fact fact{1, Kind::Name, Kind::Number};
      int64_t at = kT0;
      for (bool right : c.answers) s.Take(At(at, 1, Kind::Number, right)), at += kDay;
      const double stability =
          kind.first * std::pow(kind.growth, c.growths) / std::pow(2, c.halvings);
      EXPECT_NEAR(s.RecallOf(k, fact, at), std::exp(-1 / stability), 1e-9)
          << "growth " << kind.growth << ", first " << kind.first << ", case of "
          << c.answers.size() << " answers";
    }
  }
}

// The chance is fitted to the learner's first answers across days, but a few of them do not
// stretch it to certainty: five elements answered on three days, each missed on one of them,
// and a week later what was missed on the last day is not shown as recalled 99 times in 100.
TEST(LearnerRecord, AFewAnswersDoNotStretchTheChance) {
  TimeZone utc("UTC0");
  record::ReviewSchedule s;
  const int elements[] = {1, 2, 3, 26, 79};
  int64_t at = kT0;
  for (int day = 0; day < 3; ++day) {
    for (int n : elements) {
      for (Kind asked : {Kind::Number, Kind::Symbol}) {
        s.Take(At(at + day * kDay, n, asked, (n + day) % 3 != 0));
        at += 30;
      }
    }
  }
  for (int n : {1, 79}) {
    const double chance = s.Chance({n, Kind::Name, Kind::Number}, kT0 + 10 * kDay);
    EXPECT_GE(chance, 0) << n;
    EXPECT_LT(chance, 0.985) << n << ", missed on the last day";
  }
}

// The chance shown follows the learner's latest answers however many came before: one who
// answered every fact right for a week and then missed every one for a week recalls little
// now, and the chance of each fact says so.
TEST(LearnerRecord, TheChanceFollowsTheLatestAnswers) {
  TimeZone utc("UTC0");
  record::ReviewSchedule s;
  for (int day = 0; day < 13; ++day) {
    int64_t at = kT0 + day * kDay;
    for (int n = 1; n <= record::kElements; ++n) {
      for (Kind asked : {Kind::Number, Kind::Symbol}) s.Take(At(at += 10, n, asked, day < 7));
    }
    s.Chance({1, Kind::Name, Kind::Number}, at);  // as the learner looks at their progress
  }
  double sum = 0;
  for (int n = 1; n <= record::kElements; ++n) {
    sum += s.Chance({n, Kind::Name, Kind::Number}, kT0 + 13 * kDay);
  }
  EXPECT_LT(sum / record::kElements, 0.2);
}

// Simulated learners whose memory is of a known kind answer 40 turns on each of ten days (the
// schedule's own choices); the schedule then finds that kind the likeliest for at least five
// of six of them (one learner's answers may, by chance, suit a neighbouring kind better).
TEST(LearnerRecord, TheScheduleFindsTheLearnersKind) {
  TimeZone utc("UTC0");
  struct Case {
    const char* what;
    record::LearnerKind truth;
  };
  const Case cases[] = {
      {"FSRS-6's default learner", {1, 0.1542, 1, 0}},
      {"a weak first exposure, forgetting fast", {1.0 / 16, 0.5, 1, 0}},
      {"memory that grows fourfold with every right answer", {1, 0, 1, 4}},
  };
  const auto same = [](const record::LearnerKind& a, const record::LearnerKind& b) {
    return a.first == b.first && a.growth == b.growth && (a.growth > 0 || a.decay == b.decay);
  };
  for (const Case& c : cases) {
    int found = 0;
    for (uint64_t seed = 1; seed <= 6; ++seed) {
      record::ReviewSchedule schedule, learner;  // the learner: the kind alone, as its memory
      const std::vector<record::LearnerKind>& kinds = learner.kinds();
      size_t truth = 0;
      while (truth < kinds.size() &&
             !(same(kinds[truth], c.truth) && kinds[truth].same_day == c.truth.same_day)) {
        ++truth;
      }
      ASSERT_LT(truth, kinds.size()) << c.what;
      std::mt19937_64 random(seed);
      for (int day = 0; day < 10; ++day) {
        int64_t at = kT0 + day * kDay;
        for (int turn = 0; turn < 40; ++turn, at += 30) {
          const int n = schedule.Choose(1, 118, Kind::Name, at);
          for (Kind asked : {Kind::Number, Kind::Symbol}) {
            const Review ask = At(at, n, asked, true);
            const double p = learner.RecallOf(truth, ask.fact, at);
            const Review review =
                At(at, n, asked, std::uniform_real_distribution<>(0, 1)(random) < p);
            schedule.Take(review);
            learner.Take(review);
          }
        }
      }
      const std::vector<double> w = schedule.Weights();
      const size_t likeliest = size_t(std::max_element(w.begin(), w.end()) - w.begin());
      found += same(kinds[likeliest], c.truth);
    }
    EXPECT_GE(found, 5) << c.what;
  }
}

// The record held in memory (the page's): answers of two sessions, each session's in order but
// the two given one after the other, take their places by time; every fact's memory is then
// the one the SQLite record makes of the same answers, and the review picks the same.
TEST(LearnerRecord, TheRecordHeldInMemoryTakesAnotherSessionsAnswersInTheirPlace) {
  TimeZone utc("UTC0");
  const int64_t t0 = record::Now() - 3 * kDay;
  auto row = [](int64_t at, int number, const char* asked, const char* answer, bool right) {
    return record::AnswerRow{at, number, "", "", "name", asked, answer, right};
  };
  const std::vector<record::AnswerRow> first = {
      row(t0, 26, "number", "26", true), row(t0 + 10, 26, "symbol", "Fx", false),
      row(t0 + kDay, 26, "number", "26", true), row(t0 + kDay + 10, 26, "symbol", "Fe", true)};
  const std::vector<record::AnswerRow> second = {row(t0 + 5, 79, "number", "79", true),
                                                 row(t0 + 15, 79, "symbol", "Au", true),
                                                 row(t0 + kDay + 5, 79, "number", "80", false)};
  record::AnswerLog log;
  for (const auto& r : first) log.Add(r);
  EXPECT_EQ(log.Facts()[size_t(Fact{26, Kind::Name, Kind::Symbol}.Index())].lapses, 1);
  for (const auto& r : second) log.Add(r);
  std::vector<std::string> order;
  for (const auto& r : log.Answers()) order.push_back(r.answer);
  EXPECT_EQ(order, (std::vector<std::string>{"26", "79", "Fx", "Au", "26", "80", "Fe"}));
  // Another session's answer of the same second as those kept comes after them, not before.
  record::AnswerLog same;
  for (const char* answer : {"first", "second", "third"}) {
    same.Add(row(t0, 26, "number", answer, true));
  }
  std::vector<std::string> in_order;
  for (const auto& r : same.Answers()) in_order.push_back(r.answer);
  EXPECT_EQ(in_order, (std::vector<std::string>{"first", "second", "third"}));

  TempDir dir;
  const std::string path = dir.File("record.sqlite3");
  std::string sql = std::string(kSchema1) + kSchema2 + "DELETE FROM answers;";
  for (const auto& r : log.Answers()) {
    sql += "INSERT INTO answers (at, number, given, asked, answer, right) VALUES (" +
           std::to_string(r.at) + ", " + std::to_string(r.number) + ", 'name', '" + r.asked +
           "', '" + r.answer + "', " + (r.right ? "1" : "0") + ");";
  }
  Sql(path, sql);
  record::Store store;
  ASSERT_TRUE(store.Open(path)) << store.failure();
  for (int slot = 0; slot < record::kFactSlots; ++slot) {
    const FactState &a = log.Facts()[size_t(slot)], &b = store.Facts()[size_t(slot)];
    EXPECT_EQ(a.reviews, b.reviews) << slot;
    EXPECT_EQ(a.lapses, b.lapses) << slot;
    EXPECT_EQ(a.turn, b.turn) << slot;
    EXPECT_EQ(a.last_at, b.last_at) << slot;
    EXPECT_DOUBLE_EQ(a.memory.stability, b.memory.stability) << slot;
    EXPECT_DOUBLE_EQ(a.memory.difficulty, b.memory.difficulty) << slot;
  }
  EXPECT_EQ(log.Facts()[size_t(Fact{79, Kind::Name, Kind::Number}.Index())].reviews, 2);
  log.UseReview(true);
  store.UseReview(true);
  EXPECT_EQ(log.ReviewPick(1, 118, Kind::Name), store.ReviewPick(1, 118, Kind::Name));

  // What this session adds it is told of, to keep.
  std::vector<record::AnswerRow> kept;
  log.on_answer = [&](const record::AnswerRow& r) { kept.push_back(r); };
  log.Answer(kGold, Kind::Number, Kind::Name, "gold", true);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].name, "Gold");
  EXPECT_EQ(kept[0].given, "number");
  EXPECT_EQ(log.Answers().back().answer, "gold");
  EXPECT_EQ(log.Facts()[size_t(Fact{79, Kind::Number, Kind::Name}.Index())].reviews, 1);
}

// The lines the page keeps the record in: an answer of any text and a screen come back as
// they went; a line of neither kind, or with a field missing or not a number, is left out.
TEST(LearnerRecord, TheRecordsLinesComeBackAsTheyWent) {
  const record::AnswerRow odd{1700000000, 26,       "Fe",           "Iron",
                              "name",     "symbol", "a\tb\\n\nc\\", false};
  const std::string text = record::AnswerLine(odd) + "\n" +
                           record::ShownLine(1700000005, 79, "find") +
                           "\nx\t1\n"
                           "a\t1700000009\t26\tFe\tIron\tname\tnumber\t26\n"
                           "a\t17000x0009\t26\tFe\tIron\tname\tnumber\t26\t1\n";
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5) << "one line each";
  record::AnswerLog log;
  EXPECT_FALSE(record::AddLines(log, text));
  ASSERT_EQ(log.Answers().size(), 1u);
  const record::AnswerRow& back = log.Answers()[0];
  EXPECT_EQ(back.answer, odd.answer);
  EXPECT_EQ(record::UtcText(back.at), "2023-11-14T22:13:20Z");
  EXPECT_EQ(
      std::tie(back.at, back.number, back.symbol, back.name, back.given, back.asked, back.right),
      std::tie(odd.at, odd.number, odd.symbol, odd.name, odd.given, odd.asked, odd.right));
  EXPECT_EQ(log.ShownCounts()[79], 1);
  // All it holds, as lines again (what a page whose store was cleared keeps again): the same
  // lines, those it left out not among them.
  EXPECT_EQ(log.Lines(),
            record::AnswerLine(odd) + "\n" + record::ShownLine(1700000005, 79, "find") + "\n");
  EXPECT_TRUE(record::AddLines(log, record::AnswerLine(odd)));
  // And how many of one line it holds: the same answer twice is two.
  const std::pair<std::string, int> holding[] = {
      {record::AnswerLine(odd), 2},
      {record::ShownLine(1700000005, 79, "find"), 1},
      {record::ShownLine(1700000005, 79, "random"), 0},
      {record::AnswerLine({1700000000, 26, "Fe", "Iron", "name", "symbol", "Fe", false}), 0},
      {"x\t1", 0}};
  for (const auto& [line, count] : holding) EXPECT_EQ(log.Holding(line), count) << line;
}

// A line from anywhere (another tab's broadcast, a damaged store) is taken only as the program
// writes them; anything else is left out and adds nothing.
TEST(LearnerRecord, OnlyLinesAsTheProgramWritesThemAreTaken) {
  const std::string good = "a\t1790000000\t26\tFe\tIron\tname\tnumber\t26\t1";
  EXPECT_TRUE(record::LineOk(good));
  EXPECT_TRUE(record::LineOk("s\t1790000000\t118\tsequential"));
  const std::string bad[] = {
      "a\t1790000000\t0\tFe\tIron\tname\tnumber\t26\t1",
      "a\t1790000000\t119\tFe\tIron\tname\tnumber\t26\t1",
      "a\t1790000000\t100000\tFe\tIron\tname\tnumber\t26\t1",
      "a\t1790000000\t4294967322\tFe\tIron\tname\tnumber\t26\t1",
      "a\t-5\t26\tFe\tIron\tname\tnumber\t26\t1",
      "a\t99999999999\t26\tFe\tIron\tname\tnumber\t26\t1",  // in the year 5138
      "a\t" + std::to_string(record::Now() + 3 * 86400) + "\t26\tFe\tIron\tname\tnumber\t26\t1",
      "a\t1790000000\t26\tFe\tIron\tname\tname\t26\t1",
      "a\t1790000000\t26\tFe\tIron\tname\tcolour\t26\t1",
      "a\t1790000000\t26\tFe\tIron\tname\tnumber\t26\t2",
      "a\t1790000000\t26\tFe\tIron\tname\tnumber\t" + std::string(5000, 'x') + "\t1",
      "s\t1790000000\t26\tglimpse",
      "s\t1790000000\t0\tfind",
  };
  record::AnswerLog log;
  for (const std::string& line : bad) {
    EXPECT_FALSE(record::LineOk(line)) << line.substr(0, 60);
    EXPECT_FALSE(record::AddLines(log, line)) << line.substr(0, 60);
  }
  EXPECT_TRUE(log.Answers().empty());
  EXPECT_EQ(std::count(log.ShownCounts().begin(), log.ShownCounts().end(), 0), 119);
}

// Times as the record writes them, past 2038 and before 1970 too.
TEST(LearnerRecord, TimesInUtc) {
  const std::pair<int64_t, const char*> times[] = {
      {0, "1970-01-01T00:00:00Z"},          {-1, "1969-12-31T23:59:59Z"},
      {1700000000, "2023-11-14T22:13:20Z"}, {2147483647, "2038-01-19T03:14:07Z"},
      {2147570000, "2038-01-20T03:13:20Z"}, {253402300799, "9999-12-31T23:59:59Z"},
      {951782400, "2000-02-29T00:00:00Z"}};
  for (const auto& [at, text] : times) EXPECT_EQ(record::UtcText(at), text) << at;
}

// The record of the earlier pages, an SQLite file, is read by the page without SQLite
// (web/old_record.js): every answer and screen as SQLite itself reads them, through interior
// pages and overflow pages, in the order of their time, from the first schema and the last.
TEST(LearnerRecord, TheEarlierPagesRecordIsReadWithoutSqlite) {
  if (std::system("node -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "node is needed";
  const std::string later =
      "UPDATE answers SET symbol = 'Fe', name = 'Iron' WHERE number = 26;"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)"
      " INSERT INTO shown (at, number, how) SELECT 1700000000 + i, i % 118 + 1, 'find' FROM n;";
  // 1,500 answers on pages of 1 kB: interior pages; an answer of 3,000 characters with a tab,
  // line breaks and backslashes: overflow pages.
  const std::string answers =
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500)"
      " INSERT INTO answers (at, number, given, asked, answer, right)"
      " SELECT 1700000000 + i * 7 % 5000, i % 118 + 1, 'name', 'number', 'x' || i, i % 3 = 0 FROM "
      "n;"
      "INSERT INTO answers (at, number, given, asked, answer, right) VALUES (1699999999, 26,"
      " 'name', 'symbol', 'a' || char(9) || 'b\\n' || char(10) || printf('%.2990c', 'z'), 0);";
  for (bool first_schema : {true, false}) {
    TempDir dir;
    const std::string path = dir.File("record.sqlite3");
    std::string schema = std::string(kSchema1);
    if (!first_schema) schema += kSchema2;
    Sql(path, "PRAGMA page_size=1024;" + schema + "DELETE FROM answers;" + answers +
                  (first_schema ? "" : later));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const char* select = first_schema
                             ? "SELECT at, number, '', '', given, asked, answer, right, id FROM"
                               " answers ORDER BY at, id"
                             : "SELECT at, number, symbol, name, given, asked, answer, right, id"
                               " FROM answers ORDER BY at, id";
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, select, -1, &s, nullptr), SQLITE_OK);
    std::vector<std::string> want;
    auto text = [&](int i) {
      return std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, i)));
    };
    while (sqlite3_step(s) == SQLITE_ROW) {
      const int64_t at = sqlite3_column_int64(s, 0);
      want.push_back(record::AnswerLine({at, sqlite3_column_int(s, 1), text(2), text(3), text(4),
                                         text(5), text(6), sqlite3_column_int(s, 7) != 0}));
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    const std::string command = "node " + std::string(TESSIVAR_SOURCE_DIR) +
                                "/tests/web/old_record_lines.mjs " + path + " > " + dir.File("out");
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::istringstream out(dir.Read("out"));
    std::vector<std::string> got;
    int shown = 0;
    for (std::string line; std::getline(out, line);) {
      const std::string kept = line.substr(line.find('\t') + 1);
      if (kept[0] == 'a') got.push_back(kept);
      shown += kept[0] == 's';
    }
    EXPECT_EQ(got.size(), 1501u);
    EXPECT_TRUE(got == want) << (got.empty() ? "" : got[0]) << " / " << want[0];
    EXPECT_EQ(shown, first_schema ? 0 : 300);
    std::string lines;
    for (const std::string& l : got) lines += l + "\n";
    record::AnswerLog log;
    EXPECT_TRUE(record::AddLines(log, lines));
    EXPECT_EQ(log.Answers().front().answer, "a\tb\\n\n" + std::string(2990, 'z'));
  }
}

// The CSV: every field a spreadsheet would take for a formula (= + - @, a tab, a carriage
// return first) starts with a '; a quote, a comma or a line break in it is quoted.
TEST(LearnerRecord, TheCsvDefusesFormulasAndQuotesWhatItMust) {
  struct Case {
    const char* typed;
    const char* field;
  };
  const Case cases[] = {
      {"=1+1", "'=1+1"},    {"+49", "'+49"},     {"-3", "'-3"},          {"@SUM(A1)", "'@SUM(A1)"},
      {"\tx", "'\tx"},      {"\rx", "\"'\rx\""}, {"a\"b", "\"a\"\"b\""}, {"a,b", "\"a,b\""},
      {"a\nb", "\"a\nb\""}, {"Fe", "Fe"}};
  for (const Case& c : cases) {
    record::AnswerRow row{1798136200, 26, "Fe", "Iron", "name", "symbol", c.typed, false};
    const std::string csv = record::AnswersCsv({row});
    EXPECT_NE(csv.find(",name,symbol," + std::string(c.field) + ",0\r\n"), std::string::npos)
        << c.typed << "\n"
        << csv;
  }
}

// The screens shown are kept for the element shown, and the learner sees them counted; the
// most missed lists ten, the most misses first.
TEST(LearnerRecord, ScreensShownAndTheMostMissedAsTheLearnerSeesThem) {
  TempDir dir;
  record::Store store;
  ASSERT_TRUE(store.Open(dir.File("record.sqlite3")));
  store.Shown(kGold, "find");
  store.Shown(kGold, "random");
  store.Shown(kIron, "sequential");
  for (int n = 1; n <= 12; ++n) {
    for (int miss = 0; miss < n; ++miss) {
      store.Answer({n, "X", "E" + std::to_string(n)}, Kind::Name, Kind::Number, "0", false);
    }
  }
  const record::Summary s =
      record::Summarize(store.Answers(), store.Facts(), store.ShownCounts(), record::Now());
  EXPECT_EQ(s.screens_seen, 3);
  EXPECT_EQ(s.elements_seen, 2);
  const std::string report = record::ProgressReport(s, 78, false);
  EXPECT_NE(report.find("Element screens seen in find and study: 3, of 2 elements."),
            std::string::npos)
      << report;
  // Wrapped at a word within 80 columns, the next line indented, never between an element and
  // its misses.
  EXPECT_NE(report.find("Most missed: E12 (12), E11 (11), E10 (10), E9 (9), E8 (8), E7 (7), "
                        "E6 (6),\n  E5 (5), E4 (4), E3 (3)\n"),
            std::string::npos)
      << report;
}

// A learner's answers as the record keeps them: the rows and the state of each fact.
struct Answered {
  record::fsrs::Model model;
  std::vector<FactState> facts = std::vector<FactState>(record::kFactSlots);
  std::vector<record::AnswerRow> rows;
  std::vector<Review> reviews;
  record::Turns turns;
  int64_t id = 0;
  void Answer(int64_t at, int number, const char* symbol, const char* name, Kind asked,
              bool right) {
    const Review r = At(at, number, asked, right);
    record::Take(facts[size_t(r.fact.Index())], model, r, turns.Of(++id, r));
    rows.push_back(
        {at, number, symbol, name, "name", record::KindName(asked), right ? "x" : "y", right});
    reviews.push_back(r);
  }
  // A turn given the name: the number, then the symbol.
  void Turn(int64_t at, int number, const char* symbol, const char* name, bool number_right,
            bool symbol_right) {
    Answer(at, number, symbol, name, Kind::Number, number_right);
    Answer(at + 10, number, symbol, name, Kind::Symbol, symbol_right);
  }
};

// Where the learner stands: a turn with any miss is a miss for its element, whatever came
// after it in that turn (helium: 3, then He); a miss then two right turns minutes apart leave
// an element learning, one answered right at its first meeting is one the learner knew, and
// reviews on later days keep it known; the counts, today's answers, what is due by tomorrow,
// the most missed, the shares rounded, and the map with the symbols, chances and marks; the
// list for a screen reader says the same, an element a line.
TEST(LearnerRecord, WhereTheLearnerStands) {
  TimeZone utc("UTC0");
  Answered a;
  const std::vector<record::AnswerRow>& rows = a.rows;
  const int64_t now = kT0 + 40 * kDay;
  a.Turn(now - 600, 2, "He", "Helium", false, true);   // 3, then He
  a.Turn(now - 500, 1, "H", "Hydrogen", true, false);  // missed in the second answer
  a.Turn(now - 450, 3, "Li", "Lithium", false, true);  // then right twice today: learning
  a.Turn(now - 400, 3, "Li", "Lithium", true, true);
  a.Turn(now - 300, 3, "Li", "Lithium", true, true);
  for (int64_t days : {40, 39, 36, 29}) a.Turn(now - days * kDay, 8, "O", "Oxygen", true, true);
  a.Turn(now - 200, 9, "F", "Fluorine", true, true);  // right at once: known before
  const record::Summary s = record::Summarize(rows, a.facts, {}, now);
  EXPECT_EQ(s.stands[1], record::Stand::Missed);
  EXPECT_EQ(s.stands[2], record::Stand::Missed);
  EXPECT_EQ(s.stands[3], record::Stand::Learning);
  EXPECT_EQ(s.stands[8], record::Stand::Known);
  EXPECT_EQ(s.stands[9], record::Stand::Known);
  EXPECT_EQ(s.stands[26], record::Stand::NotMet);
  EXPECT_EQ(s.today_answers, 12);
  EXPECT_EQ(s.today_missed, 3);
  EXPECT_EQ(s.due_tomorrow, 3);  // hydrogen and helium missed, lithium just learnt
  // The chance never says more than the mark: known is at least nine in ten; what was learnt
  // here (hydrogen's symbol, helium, lithium) has no chance yet, for the learner has answered
  // too little across days to tell how long they keep it.
  for (int n : {1, 2, 3}) EXPECT_EQ(s.recall[size_t(n)], -1) << n;
  for (int n : {8, 9}) EXPECT_GE(s.recall[size_t(n)], 0.9) << n;
  EXPECT_EQ(s.recall[26], -1);
  const std::string report = record::ProgressReport(s, int(rows.size()), false);
  for (const char* line :
       {"(20 answers kept)", "x missed last time: 2", "+ known: 2", "~ learning: 1",
        ". not met yet: 113", "Today: 12 answers, 3 missed. Due by tomorrow: 3 elements.",
        "Most missed: Hydrogen (1), Helium (1), Lithium (1)", "given the name     85% of 20"}) {
    EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
  }
  size_t widest = 0;
  for (size_t start = 0, end; start < report.size(); start = end + 1) {
    end = report.find('\n', start);
    widest = std::max(widest, end - start);
  }
  EXPECT_LE(widest, 80u);
  // The map: hydrogen in period 1, group 1, its symbol and then its chance and mark under it;
  // lithium learning in period 2; every symbol, met or not; 100 and 101 apart.
  const std::string one = record::ProgressReport(s, 1, false);
  const size_t period1 = report.find("\nPeriod 1   1 ");
  ASSERT_NE(period1, std::string::npos) << report;
  const size_t symbols = report.find('\n', period1 + 1), chances = report.find('\n', symbols + 1);
  EXPECT_EQ(report.substr(symbols, 13), "\n           H");
  EXPECT_EQ(report[chances + 12], 'x') << report.substr(chances, 14);
  EXPECT_NE(report.find("\n2          3   4 "), std::string::npos) << report;
  EXPECT_NE(report.find("\n          Li  Be "), std::string::npos) << report;
  EXPECT_NE(report.find("  99 100 101 102 103"), std::string::npos) << report;
  EXPECT_NE(report.find("  Es  Fm  Md  No  Lr"), std::string::npos) << report;
  EXPECT_NE(one.find("(1 answer kept)"), std::string::npos) << one.substr(0, 80);
  // The list: an element a line, as a screen reader follows it.
  const std::string list = record::ProgressList(s, int(rows.size()));
  for (const char* line : {"\n1 H, Hydrogen: missed last time.\n", "\n8 O, Oxygen: known, ",
                           "\n26 Fe, Iron: not met yet.\n", "\n118 Og, Oganesson: not met yet.\n",
                           "% chance you recall it now.\n", "+ known: 2"}) {
    EXPECT_NE(list.find(line), std::string::npos) << line << "\n" << list;
  }
  // The page's JSON says the same.
  const std::string json = record::ProgressJson(s);
  EXPECT_EQ(json.find("\"csv\""), std::string::npos) << "no answers in the summary";
  EXPECT_EQ(json.find("\"when\""), std::string::npos) << "no answers in the summary";
  const std::string answers = record::AnswersJson(rows);
  EXPECT_EQ(answers.substr(0, 2), "[{");
  EXPECT_NE(answers.find("\"name\":\"Fluorine\",\"given\":\"name\""), std::string::npos);
  EXPECT_NE(json.find("\"symbols\":[\"H\",\"He\",\"Li\""), std::string::npos);
  EXPECT_NE(json.find("\"today\":{\"answers\":12,\"missed\":3},\"due_tomorrow\":3"),
            std::string::npos);
  // How many answers after half a day a chance waits for, as the page's note tells it.
  EXPECT_EQ(json.substr(json.size() - 19), ",\"judged_after\":20}") << json;
}

// What was missed at its last answer is never shown as likely as what is known, whatever the
// kinds of learner say of a long memory's lapse: helium, known on two days, missed a minute
// ago (both facts), and gold, whose number alone was missed, stay below nine in ten, as the
// facts missed do; oxygen, known, is above it. Twenty facts learnt one day and recalled the
// next let the chances be shown at all.
TEST(LearnerRecord, AMissIsNeverShownAsLikelyAsWhatIsKnown) {
  TimeZone utc("UTC0");
  Answered a;
  const int64_t now = kT0 + 10 * kDay;
  for (int day : {0, 1}) {
    for (int n = 21; n <= 30; ++n)
      a.Turn(kT0 + day * kDay + n * 30, n, "X", "X", day == 1, day == 1);
    a.Turn(kT0 + day * kDay + 1000, 2, "He", "Helium", true, true);
    a.Turn(kT0 + day * kDay + 1100, 79, "Au", "Gold", true, true);
    a.Turn(kT0 + day * kDay + 1200, 8, "O", "Oxygen", true, true);
  }
  a.Turn(now - 60, 2, "He", "Helium", false, false);
  a.Turn(now - 50, 79, "Au", "Gold", false, true);
  const record::Summary s = record::Summarize(a.rows, a.facts, {}, now);
  for (int n : {2, 79}) {
    EXPECT_EQ(s.stands[size_t(n)], record::Stand::Missed) << n;
    EXPECT_GE(s.recall[size_t(n)], 0) << n;
    EXPECT_LT(s.recall[size_t(n)], 0.9) << n;
  }
  EXPECT_GE(s.recall[8], 0.9);
  record::ReviewSchedule schedule;
  for (const Review& r : a.reviews) schedule.Take(r);
  for (Fact fact : {Fact{2, Kind::Name, Kind::Number}, Fact{79, Kind::Name, Kind::Number}}) {
    EXPECT_LT(schedule.Chance(fact, now), 0.9) << fact.number;
  }
}

}  // namespace
