// The learner's record on disk: an SQLite database of the answers, the element screens shown
// and the memory of every fact asked, each answer kept in a transaction of its own as it
// comes. Two sessions at once both write (WAL, a busy timeout); what another program's long
// write holds up waits in memory to be kept after it. One that cannot keep it (damaged, a full
// disk, no right to write) stops trying and says so once, and the screens go on as before. A record
// carries its own mark: a file that is not one is never written.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "record/facts.h"
#include "record/learner_record.h"
#include "record/review_schedule.h"

struct sqlite3;
struct sqlite3_stmt;

namespace record {

class Store : public Recorder {
 public:
  // The schema this code writes; older records are brought up to it when opened.
  static constexpr int kSchemaVersion = 3;
  // The mark of a Tessivar record (PRAGMA application_id): "TSVR".
  static constexpr int kApplicationId = 0x54535652;

  Store();
  ~Store() override;
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Opens the record at `path` to keep answers in, or makes it (with its folders) where
  // nothing is there; false, with failure() saying why, when it cannot, and then nothing
  // has been written.
  bool Open(const std::string& path);
  // Opens the record at `path` only to read it: nothing of it, nor beside it, is changed.
  bool OpenToRead(const std::string& path);
  // Opens it as Open does, but only when the first answer, screen or pick comes, or Opened()
  // is asked: a session's first screen never waits for the record.
  void OpenAtFirstUse(const std::string& path);
  // Opens the record left for its first use now, if it is; whether it is open.
  bool Opened();

  void Answer(const Element& element, Kind given, Kind asked, const std::string& typed,
              bool right) override;
  void Shown(const Element& element, const char* how) override;
  int ReviewPick(int low, int high, Kind given) override;

  // Adds the answers of `rows` (in any order) that the record does not hold yet: an answer is
  // one kept already where its time, element, kinds of question, what was typed and whether it
  // was right are the same, as many times as the record holds it. The answers are then numbered
  // in time order and the memory of every fact taken again from them all: all of it in one
  // transaction, or nothing. How many were added; -1, with failure() saying why, where they
  // cannot be.
  int64_t Import(std::vector<AnswerRow> rows);

  std::vector<AnswerRow> Answers();
  // How many element screens were shown of each element, by atomic number (0 to 118).
  std::vector<int> ShownCounts();
  // Every fact's state, by Fact::Index().
  const std::vector<FactState>& Facts() const { return facts_; }
  // Whether a program (another session, --import) has the record at `path` open now; never
  // asked of a record this program has open.
  static bool InUse(const std::string& path);
  // Keeps what waits to be kept (the record was held by another program's write), waiting for
  // it up to kFinishWaitSeconds: at the end of a session, before failure() is told. The
  // destructor does it too.
  static constexpr int kFinishWaitSeconds = 10;
  void Finish();
  // Whether anything waits to be kept.
  bool Waiting() const { return !waiting_answers_.empty() || !waiting_shown_.empty(); }
  // Why the record could not be kept ("" while all is well).
  const std::string& failure() const { return failure_; }
  void UseReview(bool review) { review_ = review; }

 private:
  // The statements each answer and screen runs, prepared once.
  enum class KeptStatement { Begin, Commit, InsertAnswer, LoadFact, SaveFact, InsertShown, Count };

  bool OpenFile(const std::string& path, bool write);
  void Close();
  sqlite3_stmt* Kept(KeptStatement which, const char* sql);
  bool Step(KeptStatement which, const char* sql);
  bool InsertAnswer(const AnswerRow& row);
  bool InsertNew(std::vector<AnswerRow>& rows, int64_t& added);
  bool NumberInTimeOrder();
  bool MakeRecord(const std::string& path);
  bool OpenToReadOnly(const std::string& path);
  bool IsRecord(int& version);
  bool SwitchToWal();
  bool Migrate();
  bool RebuildFacts();
  bool LoadFacts();
  bool LoadFact(const Fact& fact);
  bool SaveFact(const Fact& fact);
  void LoadSchedule();
  bool Execute(const char* sql);
  std::string Why() const;
  void Fail(const char* what);
  void FailAndRollBack(const char* what);
  bool Busy() const;
  void KeepWaiting();

  sqlite3* db_ = nullptr;
  sqlite3_stmt* kept_[size_t(KeptStatement::Count)] = {};
  std::string path_, failure_, pending_;
  bool review_ = false;
  fsrs::Model model_;
  std::vector<FactState> facts_;
  Turns turns_;
  // What waits to be kept, in its order (KeepWaiting).
  struct WaitingShown {
    int64_t at;
    int number;
    std::string how;
  };
  std::vector<std::pair<AnswerRow, Review>> waiting_answers_;
  std::vector<WaitingShown> waiting_shown_;
  std::unique_ptr<ReviewSchedule> schedule_;  // made at the first pick
};

// Where the record is kept: TESSIVAR_RECORD (a path, or "off": "" and no error), else
// $XDG_STATE_HOME/tessivar/record.sqlite3, else ~/.local/state/tessivar/record.sqlite3. False
// and a message where it cannot be told.
bool RecordPath(std::string& path, std::string& error);
// Whether what the learner typed (a setting, an answer to a question) is `word` (lower case),
// in any case, with blanks around it or not: OFF or "off " means off (a file of that name is
// still ./off), Yes means yes.
bool IsWord(const std::string& text, const char* word);

}  // namespace record
