// The learner's record on its own: answers kept and read back, the review schedule's choices,
// the first schema brought up to date, records that cannot be kept, and what the learner
// sees of them.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>

#include "record/progress_report.h"
#include "record/review_schedule.h"
#include "record/store.h"
#include "tests/support/session.h"

using namespace testing_support;

namespace {

const record::Element kIron{26, "Fe", "Iron"}, kGold{79, "Au", "Gold"};

TEST(LearnerRecord, AnswersAreKeptAndReadBack) {
  TempDir dir;
  const std::string path = dir.File("state/tessivar/record.sqlite3");  // folders made
  {
    record::Store store;
    ASSERT_TRUE(store.Open(path)) << store.failure();
    store.Answer(kIron, record::Kind::Name, record::Kind::Number, "26", true);
    store.Answer(kIron, record::Kind::Name, record::Kind::Symbol, "Fx, \"y\"", false);
    store.Shown(kGold, "find");
  }
  record::Store again;
  ASSERT_TRUE(again.Open(path)) << again.failure();
  const auto rows = again.Answers();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].number, 26);
  EXPECT_EQ(rows[0].symbol, "Fe");
  EXPECT_EQ(rows[0].name, "Iron");
  EXPECT_EQ(rows[0].given, "name");
  EXPECT_EQ(rows[0].asked, "number");
  EXPECT_EQ(rows[0].answer, "26");
  EXPECT_TRUE(rows[0].right);
  EXPECT_EQ(rows[1].answer, "Fx, \"y\"");
  EXPECT_FALSE(rows[1].right);
  EXPECT_EQ(rows[0].when.size(), 20u);  // 2026-12-24T18:30:00Z
  EXPECT_EQ(rows[0].when.back(), 'Z');
  // The CSV: the header, the fields quoted where they must be.
  const std::string csv = record::AnswersCsv(rows);
  EXPECT_EQ(csv.substr(0, csv.find("\r\n")), "when,number,symbol,name,given,asked,answer,right");
  EXPECT_NE(csv.find(",26,Fe,Iron,name,number,26,1\r\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",26,Fe,Iron,name,symbol,\"Fx, \"\"y\"\"\",0\r\n"), std::string::npos) << csv;
}

// The review schedule, case by case: a miss is asked again after two other questions, the
// longest overdue first, each box its days, then an element never asked, then at random (0).
TEST(LearnerRecord, TheReviewSchedulesChoice) {
  constexpr int64_t kDay = 86400, t0 = 1'800'000'000;
  using A = record::Answered;
  struct Case {
    const char* what;
    std::vector<A> answers;
    int low, high;
    int64_t now;
    int want;
  };
  const std::vector<Case> cases = {
      {"nothing asked yet: the first never asked", {}, 5, 7, t0, 5},
      {"a miss waits for two other questions", {{t0, 5, false}, {t0, 6, true}}, 5, 7, t0, 7},
      {"then it comes", {{t0, 5, false}, {t0, 6, true}, {t0, 7, true}}, 5, 7, t0, 5},
      {"two answers of one turn are one question",
       {{t0, 5, false}, {t0, 6, true}, {t0, 6, true}},
       5,
       6,
       t0,
       0},
      {"right once: due after a day", {{t0, 5, true}}, 5, 5, t0 + kDay - 1, 0},
      {"right once, a day later", {{t0, 5, true}}, 5, 5, t0 + kDay, 5},
      {"right twice: three days",
       {{t0, 5, true}, {t0 + kDay, 5, true}},
       5,
       5,
       t0 + 4 * kDay - 1,
       0},
      {"right twice, three days on", {{t0, 5, true}, {t0 + kDay, 5, true}}, 5, 5, t0 + 4 * kDay, 5},
      {"the longest overdue first",
       {{t0, 5, true}, {t0 + 10, 6, true}, {t0 + 20, 7, true}},
       5,
       7,
       t0 + 2 * kDay,
       5},
      {"outside the range is never asked",
       {{t0, 9, false}, {t0, 5, true}, {t0, 6, true}},
       5,
       6,
       t0,
       0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(record::ChooseNext(c.answers, c.low, c.high, c.now), c.want) << c.what;
  }
}

// A record of the first schema (answers without the element's symbol and name, no screens)
// is brought up to the present one, its answers kept.
TEST(LearnerRecord, TheFirstSchemaIsMigrated) {
  TempDir dir;
  const std::string path = dir.File("record.sqlite3");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE answers (id INTEGER PRIMARY KEY, at INTEGER NOT NULL,"
                         " number INTEGER NOT NULL, given TEXT NOT NULL, asked TEXT NOT NULL,"
                         " answer TEXT NOT NULL, right INTEGER NOT NULL);"
                         "INSERT INTO answers (at, number, given, asked, answer, right)"
                         " VALUES (1800000000, 8, 'symbol', 'name', 'oxygen', 1);"
                         "PRAGMA user_version=1;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  record::Store store;
  ASSERT_TRUE(store.Open(path)) << store.failure();
  store.Answer(kGold, record::Kind::Number, record::Kind::Name, "gold", true);
  const auto rows = store.Answers();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].number, 8);
  EXPECT_EQ(rows[0].answer, "oxygen");
  EXPECT_EQ(rows[1].name, "Gold");
  sqlite3_open(path.c_str(), &db);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &s, nullptr);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(s, 0), record::Store::kSchemaVersion);
  sqlite3_finalize(s);
  sqlite3_close(db);
}

// A record that cannot be kept is said so, and taking an answer then does nothing (and never
// fails); the damaged file is left as it was.
TEST(LearnerRecord, RecordsThatCannotBeKept) {
  TempDir dir;
  dir.Write("damaged.sqlite3", std::string(4096, 'x'));
  std::filesystem::create_directory(dir.File("folder.sqlite3"));
  for (const std::string& path :
       {dir.File("damaged.sqlite3"), dir.File("folder.sqlite3"), std::string("/proc/no/record")}) {
    SCOPED_TRACE(path);
    record::Store store;
    EXPECT_FALSE(store.Open(path) && store.failure().empty());
    store.Answer(kIron, record::Kind::Name, record::Kind::Number, "26", true);
    store.Shown(kIron, "find");
    EXPECT_FALSE(store.failure().empty());
    EXPECT_TRUE(store.Answers().empty());
  }
  EXPECT_EQ(dir.Read("damaged.sqlite3"), std::string(4096, 'x'));
}

TEST(LearnerRecord, AReadOnlyRecordCannotBeKept) {
  if (::geteuid() == 0) GTEST_SKIP() << "as root every file can be written";
  TempDir dir;
  record::Store store;
  ASSERT_TRUE(store.Open(dir.File("read-only.sqlite3")));
  store.Answer(kIron, record::Kind::Name, record::Kind::Number, "26", true);
  std::filesystem::permissions(dir.File("read-only.sqlite3"), std::filesystem::perms::owner_read);
  record::Store reader;
  reader.Open(dir.File("read-only.sqlite3"));
  reader.Answer(kIron, record::Kind::Name, record::Kind::Number, "26", true);
  EXPECT_FALSE(reader.failure().empty());
}

// Where the learner stands: not met, missed last time, learning, known (right three times
// in a row), and the report's counts and most missed.
TEST(LearnerRecord, WhereTheLearnerStands) {
  auto row = [](int number, const char* name, bool right) {
    record::AnswerRow r;
    r.number = number;
    r.name = name;
    r.given = "name";
    r.right = right;
    return r;
  };
  const std::vector<record::AnswerRow> rows = {
      row(1, "Hydrogen", false), row(2, "Helium", true),   row(3, "Lithium", true),
      row(3, "Lithium", true),   row(3, "Lithium", true),  row(2, "Helium", false),
      row(8, "Oxygen", true),    row(1, "Hydrogen", false)};
  const auto stands = record::Stands(rows);
  EXPECT_EQ(stands[1], record::Stand::Missed);
  EXPECT_EQ(stands[2], record::Stand::Missed);
  EXPECT_EQ(stands[3], record::Stand::Known);
  EXPECT_EQ(stands[8], record::Stand::Learning);
  EXPECT_EQ(stands[26], record::Stand::NotMet);
  const std::string report = record::ProgressReport(rows, false);
  EXPECT_NE(report.find("x missed last time: 2"), std::string::npos) << report;
  EXPECT_NE(report.find("+ known: 1"), std::string::npos);
  EXPECT_NE(report.find("~ learning: 1"), std::string::npos);
  EXPECT_NE(report.find(". not met yet: 114"), std::string::npos);
  EXPECT_NE(report.find("Most missed: Hydrogen (2), Helium (1)"), std::string::npos) << report;
  EXPECT_NE(report.find("given the name     62% of 8"), std::string::npos) << report;
  size_t widest = 0;
  for (size_t start = 0, end; start < report.size(); start = end + 1) {
    end = report.find('\n', start);
    widest = std::max(widest, end - start);
  }
  EXPECT_LE(widest, 80u);
  // The map: hydrogen missed in period 1, group 1; lithium known in period 2.
  EXPECT_NE(report.find("\nPeriod 1  1x"), std::string::npos) << report;
  EXPECT_NE(report.find("\n2         3+"), std::string::npos) << report;
}

}  // namespace
