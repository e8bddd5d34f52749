// What the record's tests share: the elements they answer, times and time zones, a turn of
// the schedule, SQL run on a file as another program would, and the records of the first
// schemas.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>

#include "record/calendar.h"
#include "record/facts.h"
#include "record/learner_record.h"
#include "record/review_schedule.h"

namespace testing_support {

using record::Kind;
using record::Review;

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline const record::Element kIron{26, "Fe", "Iron"}, kGold{79, "Au", "Gold"};

inline constexpr int64_t kDay = 86400;
inline constexpr int64_t kT0 = 1'798'221'600;  // 2026-12-25T18:00:00Z

// Sets the time zone for one test (a POSIX rule: no zone files needed), and back.
class TimeZone {
 public:
  explicit TimeZone(const char* tz) { Set(tz); }
  ~TimeZone() { ::unsetenv("TZ"), ::tzset(); }
  void Set(const char* tz) { ::setenv("TZ", tz, 1), ::tzset(); }
};

inline Review At(int64_t at, int number, Kind asked, bool right) {
  return {at, record::CalendarDay(at), {number, Kind::Name, asked}, right};
}

// A turn given the name: the number, then the symbol, ten seconds apart.
inline void TurnOf(record::ReviewSchedule& schedule, int64_t at, int number, bool number_right,
                   bool symbol_right = true) {
  schedule.Take(At(at, number, Kind::Number, number_right));
  schedule.Take(At(at + 10, number, Kind::Symbol, symbol_right));
}

// SQL run on a file of the test's own, as another program would.
inline void Sql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  sqlite3_close(db);
}

inline int64_t SqlValue(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
  const int64_t value = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
  sqlite3_finalize(s);
  sqlite3_close(db);
  return value;
}

inline constexpr const char* kSchema1 =
    "CREATE TABLE answers (id INTEGER PRIMARY KEY, at INTEGER NOT NULL,"
    " number INTEGER NOT NULL, given TEXT NOT NULL, asked TEXT NOT NULL,"
    " answer TEXT NOT NULL, right INTEGER NOT NULL);"
    "INSERT INTO answers (at, number, given, asked, answer, right)"
    " VALUES (1700000000, 8, 'symbol', 'name', 'oxygen', 1),"
    " (1700000010, 8, 'symbol', 'number', '9', 0);"
    "PRAGMA user_version=1;";

inline constexpr const char* kSchema2 =
    "ALTER TABLE answers ADD COLUMN symbol TEXT NOT NULL DEFAULT '';"
    "ALTER TABLE answers ADD COLUMN name TEXT NOT NULL DEFAULT '';"
    "CREATE TABLE shown (id INTEGER PRIMARY KEY, at INTEGER NOT NULL, number INTEGER NOT NULL,"
    " how TEXT NOT NULL); PRAGMA user_version=2;";

}  // namespace testing_support
