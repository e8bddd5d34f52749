// What keeping one answer in the learner's record costs a screen: the time of one answer
// written to a record on disk (a file of its own, as the program keeps it), median and worst
// of many, with the record growing as a learner's does; beside it the floor, the same
// transaction (the answer, the fact's memory read and written back) written straight in
// SQLite's C interface with its statements prepared once, on a record of the same schema and
// settings in the same folder. The two run in turns, a round of each at a time.
//
//   tessivar-record-cost [answers, default 500] [folder, default: a new one under /tmp]
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "record/store.h"

namespace {

double Micros(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - since)
      .count();
}

// The floor: the transaction of one answer, its statements prepared once.
class Floor {
 public:
  explicit Floor(const std::string& path) {
    sqlite3_open(path.c_str(), &db_);
    sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr,
                 nullptr);
    const char* sql[] = {
        "BEGIN IMMEDIATE", "COMMIT",
        "INSERT INTO answers (at, number, symbol, name, given, asked, answer, right)"
        " VALUES (?, ?, 'Fe', 'Iron', 'name', 'number', ?, ?)",
        "SELECT stability, difficulty, reviews FROM facts WHERE number = ? AND given = 'name'"
        " AND asked = 'number'",
        "INSERT OR REPLACE INTO facts (number, given, asked, stability, difficulty, first_at,"
        " last_at, last_day, reviews, lapses, turn, last_right)"
        " VALUES (?, 'name', 'number', ?, 5, ?, ?, 0, ?, 0, ?, ?)"};
    for (size_t i = 0; i < std::size(sql); ++i)
      sqlite3_prepare_v2(db_, sql[i], -1, &s_[i], nullptr);
  }
  ~Floor() {
    for (sqlite3_stmt* s : s_) sqlite3_finalize(s);
    sqlite3_close(db_);
  }
  bool Answer(int number, int i, bool right) {
    Run(0);
    sqlite3_bind_int64(s_[2], 1, 1'800'000'000 + i);
    sqlite3_bind_int(s_[2], 2, number);
    sqlite3_bind_text(s_[2], 3, std::to_string(i).c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(s_[2], 4, right);
    Run(2);
    sqlite3_bind_int(s_[3], 1, number);
    double stability = 1;
    int reviews = 0;
    if (sqlite3_step(s_[3]) == SQLITE_ROW) {
      stability = sqlite3_column_double(s_[3], 0) * 1.5;
      reviews = sqlite3_column_int(s_[3], 2);
    }
    sqlite3_reset(s_[3]);
    sqlite3_bind_int(s_[4], 1, number);
    sqlite3_bind_double(s_[4], 2, stability);
    sqlite3_bind_int64(s_[4], 3, 1'800'000'000);
    sqlite3_bind_int64(s_[4], 4, 1'800'000'000 + i);
    sqlite3_bind_int(s_[4], 5, reviews + 1);
    sqlite3_bind_int64(s_[4], 6, i);
    sqlite3_bind_int(s_[4], 7, right);
    Run(4);
    return Run(1);
  }

 private:
  bool Run(int i) {
    const bool done = sqlite3_step(s_[i]) == SQLITE_DONE;
    sqlite3_reset(s_[i]);
    return done;
  }
  sqlite3* db_ = nullptr;
  sqlite3_stmt* s_[5] = {};
};

void Report(const char* what, std::vector<double>& micros) {
  std::sort(micros.begin(), micros.end());
  std::printf("%s: median %.0f us, worst %.0f us\n", what, micros[micros.size() / 2],
              micros.back());
}

}  // namespace

int main(int argc, char** argv) {
  const int answers = argc > 1 ? std::atoi(argv[1]) : 500;
  char folder[] = "/tmp/tessivar-record-cost-XXXXXX";
  const std::string where = argc > 2 ? std::string(argv[2]) : std::string(::mkdtemp(folder));
  const std::string path = where + "/record.sqlite3", floor_path = where + "/floor.sqlite3";
  record::Store store, floor_schema;
  if (!store.Open(path) || !floor_schema.Open(floor_path)) {
    std::fprintf(stderr, "tessivar-record-cost: %s%s\n", store.failure().c_str(),
                 floor_schema.failure().c_str());
    return 1;
  }
  Floor floor(floor_path);
  std::vector<double> kept, floor_micros;
  constexpr int kRound = 50;
  for (int i = 0; i < answers; i += kRound) {
    for (int j = i; j < std::min(answers, i + kRound); ++j) {
      const record::Element element{1 + j % 118, "Fe", "Iron"};
      const auto start = std::chrono::steady_clock::now();
      store.Answer(element, record::Kind::Name, record::Kind::Number, std::to_string(j),
                   j % 3 != 0);
      kept.push_back(Micros(start));
    }
    for (int j = i; j < std::min(answers, i + kRound); ++j) {
      const auto start = std::chrono::steady_clock::now();
      floor.Answer(1 + j % 118, j, j % 3 != 0);
      floor_micros.push_back(Micros(start));
    }
  }
  std::printf("%d answers, in %s\n", answers, where.c_str());
  Report("one answer kept", kept);
  Report("the floor (the same transaction, its statements prepared once)", floor_micros);
  std::printf("kept / floor, medians: %.2f\n",
              kept[kept.size() / 2] / floor_micros[floor_micros.size() / 2]);
  for (const std::string& p : {path, floor_path}) {
    for (const char* end : {"", "-wal", "-shm"}) std::remove((p + end).c_str());
  }
  if (argc <= 2) ::rmdir(where.c_str());
  return store.failure().empty() ? 0 : 1;
}
