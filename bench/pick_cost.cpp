// What the review schedule costs on a long record: a record of schema 2 with a million
// answers (a learner's years) is brought up to date once, opened as a session opens it, and
// asked for the next question, the first time (which reads the latest answers) and then turn
// after turn, each turn's two answers kept.
//
//   tessivar-pick-cost [answers, default 1000000] [folder, default: a new one under /tmp]
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/pick_turns.h"
#include "record/calendar.h"
#include "record/store.h"

namespace {

// A schema-2 record of `answers` quiz answers over the elements, a turn of two every 30 s.
bool MakeRecord(const std::string& path, int answers) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
  sqlite3_exec(db,
               "CREATE TABLE answers (id INTEGER PRIMARY KEY, at INTEGER NOT NULL,"
               " number INTEGER NOT NULL, given TEXT NOT NULL, asked TEXT NOT NULL,"
               " answer TEXT NOT NULL, right INTEGER NOT NULL, symbol TEXT NOT NULL DEFAULT '',"
               " name TEXT NOT NULL DEFAULT '');"
               "CREATE TABLE shown (id INTEGER PRIMARY KEY, at INTEGER NOT NULL,"
               " number INTEGER NOT NULL, how TEXT NOT NULL); PRAGMA user_version=2; BEGIN",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO answers (at, number, given, asked, answer, right)"
                     " VALUES (?, ?, 'name', ?, 'x', ?)",
                     -1, &s, nullptr);
  const int64_t now = record::Now();
  for (int i = 0; i < answers; ++i) {
    const bench::PastAnswer a = bench::PastAnswerOf(i, answers, now);
    sqlite3_bind_int64(s, 1, a.at);
    sqlite3_bind_int(s, 2, a.number);
    sqlite3_bind_text(s, 3, a.symbol ? "symbol" : "number", -1, SQLITE_STATIC);
    sqlite3_bind_int(s, 4, a.right);
    sqlite3_step(s);
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  const bool ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const int answers = argc > 1 ? std::atoi(argv[1]) : 1000000;
  char folder[] = "/tmp/tessivar-pick-cost-XXXXXX";
  const std::string where = argc > 2 ? std::string(argv[2]) : std::string(::mkdtemp(folder));
  const std::string path = where + "/record.sqlite3";
  if (!MakeRecord(path, answers)) return 1;
  auto t = std::chrono::steady_clock::now();
  {
    record::Store store;
    if (!store.Open(path)) return std::fprintf(stderr, "%s\n", store.failure().c_str()), 1;
  }
  std::printf("brought up to date once: %.0f ms (%d answers)\n", bench::Millis(t), answers);
  t = std::chrono::steady_clock::now();
  record::Store store;
  store.Open(path);
  store.UseReview(true);
  std::printf("opened: %.1f ms\n", bench::Millis(t));
  bench::TimePicks(store);
  for (const char* end : {"", "-wal", "-shm"}) std::remove((path + end).c_str());
  if (argc <= 2) ::rmdir(where.c_str());
  return store.failure().empty() ? 0 : 1;
}
