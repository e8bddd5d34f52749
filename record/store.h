// The learner's record on disk: an SQLite database of the answers and the element screens
// shown, each kept in a transaction of its own as it comes. Two sessions at once both write
// (WAL, a busy timeout); one that cannot keep it (damaged, locked too long, a full disk, no
// right to write) stops trying and says so once, and the screens go on as before.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "record/learner_record.h"
#include "record/review_schedule.h"

struct sqlite3;

namespace record {

struct AnswerRow {
  std::string when;  // UTC, as 2026-12-24T18:30:00Z
  int64_t at = 0;    // the same in seconds since 1970
  int number = 0;
  std::string symbol, name, given, asked, answer;
  bool right = false;
};

class Store : public Recorder {
 public:
  // The schema this code writes; older records are brought up to it when opened.
  static constexpr int kSchemaVersion = 2;

  Store() = default;
  ~Store() override;
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Opens (or makes) the record at `path`; false, with failure() saying why, when it cannot.
  bool Open(const std::string& path);
  void Answer(const Element& element, Kind given, Kind asked, const std::string& typed,
              bool right) override;
  void Shown(const Element& element, const char* how) override;
  int ReviewPick(int low, int high) override;

  std::vector<AnswerRow> Answers();
  // Why the record could not be kept ("" while all is well).
  const std::string& failure() const { return failure_; }
  void UseReview(bool review) { review_ = review; }

 private:
  bool Migrate();
  bool Execute(const char* sql);
  void Fail(const char* what);

  sqlite3* db_ = nullptr;
  std::string path_, failure_;
  bool review_ = false;
};

// Where the record is kept: TESSIVAR_RECORD (a path, or "off": "" and no error), else
// $XDG_STATE_HOME/tessivar/record.sqlite3, else ~/.local/state/tessivar/record.sqlite3; the
// folder made where it is not there. False and a message where it cannot be told.
bool RecordPath(std::string& path, std::string& error);

}  // namespace record
