#include "record/store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "record/answer_csv.h"
#include "record/calendar.h"

namespace record {

namespace {

// How long a write waits for another session's, at most: a screen never waits longer. Opening
// the record (once a session, at its first answer or screen) may wait longer, for sessions that
// start together each bring an old record up to date or change its journal in turn.
constexpr int kBusyMillis = 200, kOpenBusyMillis = 2000;

// The first schema (version 1) kept the answers without the element's symbol and name, and
// no screens; version 2 adds them; version 3 the memory of each fact.
constexpr const char* kMigrations[] = {
    "CREATE TABLE IF NOT EXISTS answers (id INTEGER PRIMARY KEY, at INTEGER NOT NULL,"
    " number INTEGER NOT NULL, given TEXT NOT NULL, asked TEXT NOT NULL, answer TEXT NOT NULL,"
    " right INTEGER NOT NULL)",
    "ALTER TABLE answers ADD COLUMN symbol TEXT NOT NULL DEFAULT '';"
    "ALTER TABLE answers ADD COLUMN name TEXT NOT NULL DEFAULT '';"
    "CREATE TABLE IF NOT EXISTS shown (id INTEGER PRIMARY KEY, at INTEGER NOT NULL,"
    " number INTEGER NOT NULL, how TEXT NOT NULL)",
    "CREATE TABLE facts (number INTEGER NOT NULL, given TEXT NOT NULL, asked TEXT NOT NULL,"
    " stability REAL NOT NULL, difficulty REAL NOT NULL, first_at INTEGER NOT NULL,"
    " last_at INTEGER NOT NULL, last_day INTEGER NOT NULL, reviews INTEGER NOT NULL,"
    " lapses INTEGER NOT NULL, turn INTEGER NOT NULL, last_right INTEGER NOT NULL,"
    " PRIMARY KEY (number, given, asked)) WITHOUT ROWID",
};
static_assert(std::size(kMigrations) == Store::kSchemaVersion);

constexpr const char* kFactColumns =
    "number, given, asked, stability, difficulty, first_at, last_at, last_day, reviews, lapses,"
    " turn, last_right";

// The tables of the records before the mark, by their columns in order.
constexpr const char* kAnswers1 = "id at number given asked answer right";
constexpr const char* kAnswers2 = "id at number given asked answer right symbol name";
constexpr const char* kShown2 = "id at number how";

// A table's columns in order, parted by spaces ("" where there is no such table).
std::string Columns(sqlite3* db, const char* table) {
  std::string columns;
  sqlite3_stmt* s = nullptr;
  const std::string sql = std::string("SELECT name FROM pragma_table_info('") + table + "')";
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) return columns;
  while (sqlite3_step(s) == SQLITE_ROW) {
    const unsigned char* name = sqlite3_column_text(s, 0);
    columns += (columns.empty() ? "" : " ") + std::string(name ? (const char*)name : "");
  }
  sqlite3_finalize(s);
  return columns;
}

// `path` as an SQLite URI's path: every byte but letters, digits and -._~/ escaped.
std::string UriPath(const std::string& path) {
  std::string out;
  for (unsigned char c : path) {
    if (std::isalnum(c) || std::strchr("-._~/", c)) {
      out += char(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      out += escaped;
    }
  }
  return out;
}

// The record made under the name `made` put at `path`, where nothing is there yet; true where
// a record is there after (another session's, put there first, is the one kept). Where the file
// system has no hard links (FAT and exFAT: a record on a USB stick), it is renamed into place,
// never over one put there meanwhile; where it cannot be renamed so either, errno says why.
bool PutInPlace(const std::string& made, const std::string& path) {
  if (::link(made.c_str(), path.c_str()) == 0 || errno == EEXIST) return true;
  if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return false;
  return ::renameat2(AT_FDCWD, made.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0 ||
         errno == EEXIST;
}

// Where `path` is a symbolic link, what it points to ("" where it is none).
std::string LinkTarget(const std::string& path) {
  char target[4096];
  const ssize_t size = ::readlink(path.c_str(), target, sizeof target);
  return size > 0 ? std::string(target, size_t(size)) : std::string();
}

bool MakeFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// A statement: one of its own, finalized when it goes, or one the store keeps prepared, made
// ready for its next use when it goes.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    if (db) sqlite3_prepare_v2(db, sql, -1, &s_, nullptr);
  }
  explicit Statement(sqlite3_stmt* kept) : s_(kept), owned_(false) {}
  ~Statement() {
    if (owned_) {
      sqlite3_finalize(s_);
    } else if (s_) {
      sqlite3_reset(s_);
      sqlite3_clear_bindings(s_);
    }
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ok() const { return s_ != nullptr; }
  sqlite3_stmt* get() const { return s_; }
  bool Row() { return s_ && sqlite3_step(s_) == SQLITE_ROW; }
  bool Done() { return s_ && sqlite3_step(s_) == SQLITE_DONE; }
  int Int(int column) const { return sqlite3_column_int(s_, column); }
  int64_t Int64(int column) const { return sqlite3_column_int64(s_, column); }
  double Real(int column) const { return sqlite3_column_double(s_, column); }
  std::string Text(int column) const {
    const unsigned char* t = sqlite3_column_text(s_, column);
    return std::string(t ? reinterpret_cast<const char*>(t) : "",
                       size_t(sqlite3_column_bytes(s_, column)));
  }
  void Bind(int i, int64_t v) { sqlite3_bind_int64(s_, i, v); }
  void Bind(int i, double v) { sqlite3_bind_double(s_, i, v); }
  void Bind(int i, const std::string& v) {
    sqlite3_bind_text(s_, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
  }

 private:
  sqlite3_stmt* s_ = nullptr;
  bool owned_ = true;
};

int64_t PragmaValue(sqlite3* db, const char* pragma, bool& ok) {
  Statement s(db, pragma);
  ok = s.ok() && s.Row();
  return ok ? s.Int64(0) : 0;
}

// A fact's key as the first three parameters.
void BindFact(Statement& s, const Fact& fact) {
  s.Bind(1, int64_t(fact.number));
  s.Bind(2, std::string(KindName(fact.given)));
  s.Bind(3, std::string(KindName(fact.asked)));
}

void ReadFact(const Statement& s, FactState& f) {
  f.memory = {s.Real(3), s.Real(4)};
  f.first_at = s.Int64(5), f.last_at = s.Int64(6), f.last_day = s.Int(7);
  f.reviews = s.Int(8), f.lapses = s.Int(9), f.turn = s.Int64(10), f.last_right = s.Int(11);
}

// The answer whose columns at, number, given, asked and right stand from `first` on; false
// where it names no kind of question.
bool ReadReview(const Statement& s, int first, Review& review) {
  review = Review{
      s.Int64(first), CalendarDay(s.Int64(first)), {s.Int(first + 1)}, s.Int(first + 4) != 0};
  return KindFromName(s.Text(first + 2), review.fact.given) &&
         KindFromName(s.Text(first + 3), review.fact.asked);
}

// The facts' states after every answer of the record, in order.
bool ReplayAnswers(sqlite3* db, const fsrs::Model& model, std::vector<FactState>& facts) {
  Statement s(db, "SELECT id, at, number, given, asked, right FROM answers ORDER BY id");
  if (!s.ok()) return false;
  Turns turns;
  Review review;
  while (s.Row()) {
    if (ReadReview(s, 1, review)) TakeInTurn(facts, turns, model, s.Int64(0), review);
  }
  return true;
}

}  // namespace

Store::Store() : facts_(kFactSlots) {}

// Closed with sqlite3_close_v2: a statement still open (a failure met in its midst) closes
// the connection when it is finalized.
Store::~Store() {
  Finish();
  Close();
}

void Store::Close() {
  for (sqlite3_stmt*& s : kept_) sqlite3_finalize(s), s = nullptr;
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

// The statement `sql`, prepared at its first use and kept for every later one.
sqlite3_stmt* Store::Kept(KeptStatement which, const char* sql) {
  sqlite3_stmt*& s = kept_[size_t(which)];
  if (s == nullptr && db_) sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
  return s;
}

// One of the kept statements that returns no rows, run to its end.
bool Store::Step(KeptStatement which, const char* sql) {
  Statement s(Kept(which, sql));
  return s.Done();
}

// A record is in WAL mode, where every SQLite connection holds a read lock on the bytes of the
// database file that stand for shared locks (after the pending and reserved bytes of the lock
// page, 1 GiB in) for as long as it is open: a write lock there is what no open connection
// would allow. F_GETLK only asks; it takes nothing.
bool Store::InUse(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  constexpr off_t kSharedFirst = 0x40000000 + 2, kSharedBytes = 510;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = kSharedFirst;
  lock.l_len = kSharedBytes;
  const bool held = ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
  ::close(fd);
  return held;
}

// What SQLite says of its last failure, with the system's word where a call of the system
// failed under it ("disk I/O error" says nothing of a full disk).
std::string Store::Why() const {
  std::string why = sqlite3_errmsg(db_);
  const int code = sqlite3_extended_errcode(db_);
  const int system = sqlite3_system_errno(db_);
  if (system != 0 && ((code & 0xFF) == SQLITE_IOERR || (code & 0xFF) == SQLITE_CANTOPEN ||
                      (code & 0xFF) == SQLITE_FULL)) {
    why += std::string(" (") + std::strerror(system) + ")";
  }
  return why;
}

void Store::Fail(const char* what) {
  if (failure_.empty()) {
    const std::string why = db_ ? Why() : "it cannot be opened";
    failure_ = *what ? std::string(what) + ": " + why : why;
  }
  Close();
}

// A transaction that failed: what failed and why, taken before the rollback (whose own failure,
// "no transaction is active" where SQLite has already rolled back, would say nothing), then the
// rollback, and the record closed.
void Store::FailAndRollBack(const char* what) {
  if (db_) {
    if (failure_.empty()) failure_ = std::string(what) + ": " + Why();
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  Fail(what);
}

bool Store::Execute(const char* sql) {
  if (db_ == nullptr) return false;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  Fail("");
  return false;
}

bool Store::Open(const std::string& path) {
  return OpenFile(path, true);
}

bool Store::OpenToRead(const std::string& path) {
  return OpenFile(path, false);
}

void Store::OpenAtFirstUse(const std::string& path) {
  pending_ = path;
}

bool Store::Opened() {
  if (!pending_.empty()) {
    const std::string path = std::move(pending_);
    pending_.clear();
    OpenFile(path, true);
  }
  return db_ != nullptr;
}

bool Store::OpenFile(const std::string& path, bool write) {
  path_ = path;
  if (!path.empty() && path.back() == '/') {
    failure_ = "it names a folder, not a file";
    return false;
  }
  struct stat st {};
  bool exists = ::stat(path.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) {
    failure_ = std::string("it cannot be reached: ") + std::strerror(errno);
    return false;
  }
  if (exists && !S_ISREG(st.st_mode)) {
    failure_ = "it is not a regular file";
    return false;
  }
  if (!exists) {
    if (!write) return true;  // nothing kept yet: nothing to read
    // A symbolic link to nothing: no record is made in its place, nor where it points (not
    // named by the learner).
    if (const std::string target = LinkTarget(path); !target.empty()) {
      failure_ = "it is a symbolic link to " + target +
                 ", where there is nothing (name the record itself)";
      return false;
    }
    if (!MakeRecord(path)) return false;
    exists = ::stat(path.c_str(), &st) == 0;
  }
  if (!write) return OpenToReadOnly(path);
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    Fail("");
    return false;
  }
  sqlite3_busy_timeout(db_, kOpenBusyMillis);
  int version = 0;
  if (!IsRecord(version)) return false;
  if (exists && (st.st_mode & 077) != 0) {
    for (const char* end : {"", "-wal", "-shm"}) ::chmod((path + end).c_str(), 0600);
  }
  // Known for a record (by its mark, or its tables and their columns) before anything is
  // written to it. WAL first, then the upgrade: in WAL, a session bringing the record up to date
  // and another still reading it never wait for each other's locks.
  const bool open =
      SwitchToWal() && Execute("PRAGMA synchronous=NORMAL") && Migrate() && LoadFacts();
  if (open) sqlite3_busy_timeout(db_, kBusyMillis);
  return open;
}

// A record made whole (its tables, version and mark) under a name of its own beside `path`,
// readable by the learner alone, then put into place: no session ever opens a file at `path`
// that is not yet a record. Where another session put its own there first, that one is used.
bool Store::MakeRecord(const std::string& path) {
  if (!MakeFolders(path)) {
    failure_ = "cannot make the folder for " + path;
    return false;
  }
  std::string name = path + ".new-XXXXXX";
  const int fd = ::mkstemp(name.data());  // mode 0600
  if (fd < 0) {
    failure_ = std::string("cannot make it: ") + std::strerror(errno);
    return false;
  }
  ::close(fd);
  // Born in WAL mode: no session has to change its journal while others have it open.
  const bool whole =
      sqlite3_open_v2(name.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
      SwitchToWal() && Migrate();
  Close();
  const bool placed = whole && PutInPlace(name, path);
  if (whole && !placed) failure_ = std::string("cannot make it: ") + std::strerror(errno);
  for (const char* end : {"", "-journal", "-wal", "-shm"}) ::unlink((name + end).c_str());
  return placed;
}

// Only read: where the record is in WAL mode and nothing may be written beside it (a folder
// the learner may not write, a read-only mount), SQLite cannot make its -shm; such a record is
// read as it stands on the disk (immutable), where no -wal holds answers not yet in it.
bool Store::OpenToReadOnly(const std::string& path) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    Fail("");
    return false;
  }
  sqlite3_busy_timeout(db_, kOpenBusyMillis);
  int version = 0;
  bool ok = false;
  PragmaValue(db_, "PRAGMA application_id", ok);
  const int code = sqlite3_extended_errcode(db_);
  if (!ok && (code & 0xff) != SQLITE_NOTADB) {
    struct stat wal {};
    if (::stat((path + "-wal").c_str(), &wal) == 0 && wal.st_size > 0) {
      Close();
      failure_ =
          "its latest answers are in its -wal, which cannot be read without writing beside it";
      return false;
    }
    Close();
    const std::string uri = "file:" + UriPath(path) + "?immutable=1";
    if (sqlite3_open_v2(uri.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) !=
        SQLITE_OK) {
      Fail("");
      return false;
    }
  }
  if (!IsRecord(version)) return false;
  const bool read = version >= 3 ? LoadFacts() : ReplayAnswers(db_, model_, facts_);
  if (!read) Fail("read the record");
  return read;
}

// Whether the file is a Tessivar record: it carries the mark, or it is one of the schemas
// before the mark, known by their tables and their columns.
bool Store::IsRecord(int& version) {
  // Read in one read transaction: of one moment, never half before another session's upgrade
  // and half after it.
  bool ok = sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
  const int64_t mark = ok ? PragmaValue(db_, "PRAGMA application_id", ok) : 0;
  if (!ok) {
    Fail("");
    return false;
  }
  version = int(PragmaValue(db_, "PRAGMA user_version", ok));
  const std::string answers = Columns(db_, "answers"), shown = Columns(db_, "shown");
  sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  const bool known = mark == kApplicationId ||
                     (mark == 0 && ((version == 1 && answers == kAnswers1) ||
                                    (version == 2 && answers == kAnswers2 && shown == kShown2)));
  if (!known) {
    failure_ = "it is not a Tessivar record";
    Close();
    return false;
  }
  if (version > kSchemaVersion) {
    failure_ = "it was written by a newer Tessivar (schema " + std::to_string(version) + ")";
    Close();
    return false;
  }
  return true;
}

// The journal to WAL. Two sessions changing it at once each hold the lock the other must wait
// for, and SQLite answers one of them at once that the database is locked (no busy wait can
// help there): that one tries again, as long as an opening may wait, and then finds it done.
bool Store::SwitchToWal() {
  for (int waited = 0;; waited += 5) {
    const int code = sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    if (code == SQLITE_OK) return true;
    if ((code & 0xff) != SQLITE_BUSY || waited >= kOpenBusyMillis) break;
    ::usleep(5000);
  }
  Fail("");
  return false;
}

// Brings the record up to this schema in one write transaction, its version read inside it,
// so that two sessions opening an old record at once migrate it once, and a migration cut
// short leaves the record as it was.
bool Store::Migrate() {
  if (!Execute("BEGIN IMMEDIATE")) return false;
  bool ok = false;
  const int version = int(PragmaValue(db_, "PRAGMA user_version", ok));
  for (int v = version; ok && v < kSchemaVersion; ++v) {
    ok = sqlite3_exec(db_, kMigrations[v], nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  if (ok && version < kSchemaVersion) ok = RebuildFacts();
  const std::string stamp = "PRAGMA user_version=" + std::to_string(kSchemaVersion) +
                            ";PRAGMA application_id=" + std::to_string(kApplicationId);
  if (ok && version < kSchemaVersion) {
    ok = sqlite3_exec(db_, stamp.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  if (ok && Execute("COMMIT")) return true;
  FailAndRollBack("bring it up to date");
  return false;
}

// The memory of every fact made again from every answer kept (after the answers of before there
// were facts, or an import).
bool Store::RebuildFacts() {
  if (!Execute("DELETE FROM facts")) return false;
  std::fill(facts_.begin(), facts_.end(), FactState{});
  if (!ReplayAnswers(db_, model_, facts_)) return false;
  for (int slot = 0; slot < kFactSlots; ++slot) {
    if (facts_[size_t(slot)].reviews == 0) continue;
    const Fact fact{slot / 9, Kind((slot % 9) / 3), Kind(slot % 3)};
    if (!SaveFact(fact)) return false;
  }
  return true;
}

bool Store::LoadFacts() {
  Statement s(db_, (std::string("SELECT ") + kFactColumns + " FROM facts").c_str());
  if (!s.ok()) return false;
  while (s.Row()) {
    Fact fact{s.Int(0)};
    if (!KindFromName(s.Text(1), fact.given) || !KindFromName(s.Text(2), fact.asked)) continue;
    if (fact.number < 1 || fact.number > kElements) continue;
    ReadFact(s, facts_[size_t(fact.Index())]);
  }
  return true;
}

bool Store::SaveFact(const Fact& fact) {
  const FactState& f = facts_[size_t(fact.Index())];
  static const std::string sql = std::string("INSERT OR REPLACE INTO facts (") + kFactColumns +
                                 ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
  Statement s(Kept(KeptStatement::SaveFact, sql.c_str()));
  if (!s.ok()) return false;
  BindFact(s, fact);
  s.Bind(4, f.memory.stability);
  s.Bind(5, f.memory.difficulty);
  s.Bind(6, f.first_at);
  s.Bind(7, f.last_at);
  s.Bind(8, int64_t(f.last_day));
  s.Bind(9, int64_t(f.reviews));
  s.Bind(10, int64_t(f.lapses));
  s.Bind(11, f.turn);
  s.Bind(12, int64_t(f.last_right));
  return s.Done();
}

void Store::Answer(const Element& element, Kind given, Kind asked, const std::string& typed,
                   bool right) {
  if (!Opened()) return;
  const int64_t at = Now();
  const Review review{at, CalendarDay(at), {element.number, given, asked}, right};
  waiting_answers_.push_back({{at, element.number, element.symbol, element.name, KindName(given),
                               KindName(asked), typed, right},
                              review});
  if (schedule_) schedule_->Take(review);
  KeepWaiting();
}

// Whether SQLite's last failure was the record held by another program's write beyond the wait.
bool Store::Busy() const {
  return db_ && (sqlite3_errcode(db_) & 0xFF) == SQLITE_BUSY;
}

// The answers and screens waiting kept, in their order, each answer in a transaction of its own.
// Where another program holds the record to write beyond the wait (an import of many answers),
// they wait on in memory for the next answer or screen, or the end (Finish): the screen is
// never held up, and nothing is lost. Any other failure closes the record, said once.
void Store::KeepWaiting() {
  while (db_ && !waiting_answers_.empty()) {
    const auto& [row, review] = waiting_answers_.front();
    if (!Step(KeptStatement::Begin, "BEGIN IMMEDIATE")) {
      if (!Busy()) Fail("keep an answer");
      return;
    }
    bool ok = InsertAnswer(row);
    const int64_t turn = turns_.Of(sqlite3_last_insert_rowid(db_), review);
    if (ok && row.number >= 1 && row.number <= kElements) {
      // Another session may have answered it since: its state as the record has it now.
      facts_[size_t(review.fact.Index())] = FactState{};
      ok = LoadFact(review.fact);
      Take(facts_[size_t(review.fact.Index())], model_, review, turn);
      ok = ok && SaveFact(review.fact);
    }
    if (!ok || !Step(KeptStatement::Commit, "COMMIT")) return FailAndRollBack("keep an answer");
    waiting_answers_.erase(waiting_answers_.begin());
  }
  while (db_ && !waiting_shown_.empty()) {
    const auto& [at, number, how] = waiting_shown_.front();
    bool kept = false;
    {  // the kept statement made ready again before a failure closes the record
      Statement s(
          Kept(KeptStatement::InsertShown, "INSERT INTO shown (at, number, how) VALUES (?, ?, ?)"));
      s.Bind(1, at);
      s.Bind(2, int64_t(number));
      s.Bind(3, how);
      kept = s.Done();
    }
    if (!kept) {
      if (!Busy()) Fail("keep a screen shown");
      return;
    }
    waiting_shown_.erase(waiting_shown_.begin());
  }
}

void Store::Finish() {
  if (!db_ || !Waiting()) return;
  sqlite3_busy_timeout(db_, kFinishWaitSeconds * 1000);
  KeepWaiting();
  if (db_ && !waiting_answers_.empty()) {
    failure_ = std::to_string(waiting_answers_.size()) +
               (waiting_answers_.size() == 1 ? " answer was" : " answers were") +
               " not kept: another program held the record to write for longer than " +
               std::to_string(kFinishWaitSeconds) + " s";
    Close();
  }
}

bool Store::InsertAnswer(const AnswerRow& row) {
  Statement s(Kept(KeptStatement::InsertAnswer,
                   "INSERT INTO answers (at, number, symbol, name, given, asked, answer, right)"
                   " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
  s.Bind(1, row.at);
  s.Bind(2, int64_t(row.number));
  s.Bind(3, row.symbol);
  s.Bind(4, row.name);
  s.Bind(5, row.given);
  s.Bind(6, row.asked);
  s.Bind(7, row.answer);
  s.Bind(8, int64_t(row.right));
  return s.Done();
}

int64_t Store::Import(std::vector<AnswerRow> rows) {
  if (!Opened()) return -1;
  sqlite3_busy_timeout(db_, kOpenBusyMillis);  // a session answering meanwhile is waited for
  int64_t added = 0;
  bool ok = Execute("BEGIN IMMEDIATE") && InsertNew(rows, added);
  if (ok && added > 0) ok = NumberInTimeOrder() && RebuildFacts();
  ok = ok && Execute("COMMIT");
  if (db_) sqlite3_busy_timeout(db_, kBusyMillis);
  if (!ok) {
    FailAndRollBack("add the answers");
    return -1;
  }
  schedule_.reset();
  turns_ = Turns{};
  return added;
}

// The answers of `rows` the record does not hold, added in time order.
bool Store::InsertNew(std::vector<AnswerRow>& rows, int64_t& added) {
  if (rows.empty()) return true;
  const auto [first, last] = std::minmax_element(
      rows.begin(), rows.end(), [](const AnswerRow& a, const AnswerRow& b) { return a.at < b.at; });
  HeldAnswers held;
  Statement s(db_,
              "SELECT at, number, given, asked, answer, right FROM answers"
              " WHERE at BETWEEN ? AND ?");
  s.Bind(1, first->at);
  s.Bind(2, last->at);
  if (!s.ok()) return false;
  while (s.Row()) held.Hold(s.Int64(0), s.Int(1), s.Text(2), s.Text(3), s.Text(4), s.Int(5) != 0);
  for (const AnswerRow& row : held.NotHeld(std::move(rows))) {
    if (!InsertAnswer(row)) return false;
    ++added;
  }
  return true;
}

// The answers numbered again in the order of their times (of one time, as they were), where
// an added one came before one kept: the memories, the schedule and every reader take them in
// the order of their ids.
bool Store::NumberInTimeOrder() {
  bool ok = false;
  const int64_t out_of_order = PragmaValue(
      db_,
      "SELECT count(*) FROM (SELECT at, lag(at) OVER (ORDER BY id) AS before FROM answers)"
      " WHERE at < before",
      ok);
  if (!ok) return false;
  if (out_of_order == 0) return true;
  return Execute(
      "CREATE TEMP TABLE merged AS SELECT at, number, symbol, name, given, asked, answer, right"
      " FROM answers ORDER BY at, id;"
      "DELETE FROM answers;"
      "INSERT INTO answers (at, number, symbol, name, given, asked, answer, right)"
      " SELECT at, number, symbol, name, given, asked, answer, right FROM merged ORDER BY rowid;"
      "DROP TABLE merged");
}

bool Store::LoadFact(const Fact& fact) {
  static const std::string sql = std::string("SELECT ") + kFactColumns +
                                 " FROM facts WHERE number = ? AND given = ? AND asked = ?";
  Statement s(Kept(KeptStatement::LoadFact, sql.c_str()));
  if (!s.ok()) return false;
  BindFact(s, fact);
  if (s.Row()) ReadFact(s, facts_[size_t(fact.Index())]);  // else never asked
  return true;
}

void Store::Shown(const Element& element, const char* how) {
  if (!Opened()) return;
  waiting_shown_.push_back({Now(), element.number, how});
  KeepWaiting();
}

std::vector<AnswerRow> Store::Answers() {
  std::vector<AnswerRow> rows;
  if (db_ == nullptr) return rows;
  Statement s(db_,
              "SELECT at, number, symbol, name, given, asked, answer, right FROM answers"
              " ORDER BY id");
  if (!s.ok()) {
    Fail("read the answers");
    return rows;
  }
  while (s.Row()) {
    rows.push_back({s.Int64(0), s.Int(1), s.Text(2), s.Text(3), s.Text(4), s.Text(5), s.Text(6),
                    s.Int(7) != 0});
  }
  return rows;
}

std::vector<int> Store::ShownCounts() {
  std::vector<int> counts(kElements + 1, 0);
  Statement s(db_, "SELECT number, count(*) FROM shown GROUP BY number");
  while (s.Row()) {
    if (s.Int(0) >= 1 && s.Int(0) <= kElements) counts[size_t(s.Int(0))] = s.Int(1);
  }
  return counts;
}

// The schedule learns the learner from the latest answers; a fact whose answers began before
// them starts from the state the record keeps.
void Store::LoadSchedule() {
  Statement s(db_, "SELECT at, number, given, asked, right FROM answers ORDER BY id DESC LIMIT ?");
  s.Bind(1, int64_t(kScheduleWindow));
  std::vector<Review> latest;
  Review review;
  while (s.Row()) {
    if (ReadReview(s, 0, review)) latest.push_back(review);
  }
  std::reverse(latest.begin(), latest.end());
  schedule_ = ScheduleFrom(latest, facts_);
  for (const auto& [row, review] : waiting_answers_) schedule_->Take(review);
}

int Store::ReviewPick(int low, int high, Kind given) {
  if (!review_ || !Opened()) return 0;
  if (!schedule_) LoadSchedule();
  return schedule_->Choose(low, high, given, Now());
}

bool IsWord(const std::string& text, const char* word) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return *word == '\0';
  std::string typed = text.substr(first, text.find_last_not_of(" \t\r") + 1 - first);
  for (char& c : typed) c = char(std::tolower(static_cast<unsigned char>(c)));
  return typed == word;
}

bool RecordPath(std::string& path, std::string& error) {
  const char* setting = std::getenv("TESSIVAR_RECORD");
  if (setting && *setting) {
    path = IsWord(setting, "off") ? "" : setting;
    return true;
  }
  const char* state = std::getenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  if (state && *state == '/') {
    path = std::string(state) + "/tessivar/record.sqlite3";
  } else if (home && *home == '/') {
    path = std::string(home) + "/.local/state/tessivar/record.sqlite3";
  } else {
    error = "no place for the learner's record (HOME is not set; TESSIVAR_RECORD=PATH)";
    return false;
  }
  return true;
}

}  // namespace record
