#include "record/store.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace record {

namespace {

// How long a write waits for another session's, at most: a screen never waits longer.
constexpr int kBusyMillis = 200;

std::string UtcNow(int64_t& at) {
  const std::time_t now = std::time(nullptr);
  at = int64_t(now);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

// The first schema (version 1) kept the answers without the element's symbol and name, and
// no screens; version 2 adds them.
constexpr const char* kMigrations[] = {
    "CREATE TABLE IF NOT EXISTS answers (id INTEGER PRIMARY KEY, at INTEGER NOT NULL,"
    " number INTEGER NOT NULL, given TEXT NOT NULL, asked TEXT NOT NULL, answer TEXT NOT NULL,"
    " right INTEGER NOT NULL)",
    "ALTER TABLE answers ADD COLUMN symbol TEXT NOT NULL DEFAULT '';"
    "ALTER TABLE answers ADD COLUMN name TEXT NOT NULL DEFAULT '';"
    "CREATE TABLE IF NOT EXISTS shown (id INTEGER PRIMARY KEY, at INTEGER NOT NULL,"
    " number INTEGER NOT NULL, how TEXT NOT NULL)",
};

bool MakeFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

}  // namespace

Store::~Store() {
  if (db_) sqlite3_close(db_);
}

void Store::Fail(const char* what) {
  if (failure_.empty()) {
    const std::string why = db_ ? sqlite3_errmsg(db_) : "it cannot be opened";
    failure_ = *what ? std::string(what) + ": " + why : why;
  }
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

bool Store::Execute(const char* sql) {
  if (db_ == nullptr) return false;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  Fail("");
  return false;
}

bool Store::Open(const std::string& path) {
  path_ = path;
  if (!MakeFolders(path)) {
    failure_ = "cannot make the folder for " + path;
    return false;
  }
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    Fail("");
    return false;
  }
  sqlite3_busy_timeout(db_, kBusyMillis);
#ifdef __EMSCRIPTEN__
  // The page's file system has no shared memory for a WAL: one page writes at a time.
  const char* journal = "PRAGMA journal_mode=DELETE";
#else
  const char* journal = "PRAGMA journal_mode=WAL";
#endif
  return Execute(journal) && Execute("PRAGMA synchronous=NORMAL") && Migrate();
}

bool Store::Migrate() {
  sqlite3_stmt* statement = nullptr;
  int version = 0;
  if (sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &statement, nullptr) != SQLITE_OK) {
    Fail("read the schema's version");
    return false;
  }
  if (sqlite3_step(statement) == SQLITE_ROW) version = sqlite3_column_int(statement, 0);
  sqlite3_finalize(statement);
  if (version > kSchemaVersion) {
    failure_ = "it was written by a newer Tessivar (schema " + std::to_string(version) + ")";
    sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }
  for (int v = version; v < kSchemaVersion; ++v) {
    const std::string step = std::string("BEGIN IMMEDIATE;") + kMigrations[v] +
                             ";PRAGMA user_version=" + std::to_string(v + 1) + ";COMMIT";
    if (!Execute(step.c_str())) return false;
  }
  return true;
}

void Store::Answer(const Element& element, Kind given, Kind asked, const std::string& typed,
                   bool right) {
  if (db_ == nullptr) return;
  int64_t at = 0;
  UtcNow(at);
  sqlite3_stmt* s = nullptr;
  const char* sql =
      "INSERT INTO answers (at, number, symbol, name, given, asked, answer, right)"
      " VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
  if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK) return Fail("keep an answer");
  sqlite3_bind_int64(s, 1, at);
  sqlite3_bind_int(s, 2, element.number);
  sqlite3_bind_text(s, 3, element.symbol.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(s, 4, element.name.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(s, 5, KindName(given), -1, SQLITE_STATIC);
  sqlite3_bind_text(s, 6, KindName(asked), -1, SQLITE_STATIC);
  sqlite3_bind_text(s, 7, typed.c_str(), int(typed.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(s, 8, right ? 1 : 0);
  const int done = sqlite3_step(s);  // a statement of its own is a transaction of its own
  sqlite3_finalize(s);
  if (done != SQLITE_DONE) Fail("keep an answer");
}

void Store::Shown(const Element& element, const char* how) {
  if (db_ == nullptr) return;
  int64_t at = 0;
  UtcNow(at);
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db_, "INSERT INTO shown (at, number, how) VALUES (?, ?, ?)", -1, &s,
                         nullptr) != SQLITE_OK) {
    return Fail("keep a screen shown");
  }
  sqlite3_bind_int64(s, 1, at);
  sqlite3_bind_int(s, 2, element.number);
  sqlite3_bind_text(s, 3, how, -1, SQLITE_STATIC);
  const int done = sqlite3_step(s);
  sqlite3_finalize(s);
  if (done != SQLITE_DONE) Fail("keep a screen shown");
}

std::vector<AnswerRow> Store::Answers() {
  std::vector<AnswerRow> rows;
  if (db_ == nullptr) return rows;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db_,
                         "SELECT at, number, symbol, name, given, asked, answer, right FROM answers"
                         " ORDER BY id",
                         -1, &s, nullptr) != SQLITE_OK) {
    Fail("read the answers");
    return rows;
  }
  auto text = [&](int column) {
    const unsigned char* t = sqlite3_column_text(s, column);
    return std::string(t ? reinterpret_cast<const char*>(t) : "",
                       size_t(sqlite3_column_bytes(s, column)));
  };
  while (sqlite3_step(s) == SQLITE_ROW) {
    AnswerRow row;
    row.at = sqlite3_column_int64(s, 0);
    const std::time_t t = std::time_t(row.at);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &tm);
    row.when = when;
    row.number = sqlite3_column_int(s, 1);
    row.symbol = text(2);
    row.name = text(3);
    row.given = text(4);
    row.asked = text(5);
    row.answer = text(6);
    row.right = sqlite3_column_int(s, 7) != 0;
    rows.push_back(row);
  }
  sqlite3_finalize(s);
  return rows;
}

int Store::ReviewPick(int low, int high) {
  if (!review_ || db_ == nullptr) return 0;
  std::vector<Answered> answered;
  for (const AnswerRow& row : Answers()) answered.push_back({row.at, row.number, row.right});
  int64_t now = 0;
  UtcNow(now);
  return ChooseNext(answered, low, high, now);
}

bool RecordPath(std::string& path, std::string& error) {
  const char* setting = std::getenv("TESSIVAR_RECORD");
  if (setting && *setting) {
    path = std::string(setting) == "off" ? "" : setting;
    return true;
  }
  const char* state = std::getenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  if (state && *state == '/') {
    path = std::string(state) + "/tessivar/record.sqlite3";
  } else if (home && *home == '/') {
    path = std::string(home) + "/.local/state/tessivar/record.sqlite3";
  } else {
    error = "tessivar: no place for the learner's record (HOME is not set; TESSIVAR_RECORD=PATH)";
    return false;
  }
  return true;
}

}  // namespace record
