// The learner's record in its SQLite file: answers kept and read back, older schemas brought up
// to date whole or not at all, records that cannot be kept, files that are not records left
// alone, a private record, where it is, and sessions that start, open and write together.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "record/answer_csv.h"
#include "record/store.h"
#include "tests/support/record_fixtures.h"
#include "tests/support/session.h"

using namespace testing_support;

namespace {

using record::Fact;
using record::FactState;
using record::Kind;

TEST(LearnerRecord, AnswersAreKeptAndReadBack) {
  TempDir dir;
  const std::string path = dir.File("state/tessivar/record.sqlite3");  // folders made
  {
    record::Store store;
    ASSERT_TRUE(store.Open(path)) << store.failure();
    store.Answer(kIron, Kind::Name, Kind::Number, "26", true);
    store.Answer(kIron, Kind::Name, Kind::Symbol, "Fx, \"y\"", false);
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
  EXPECT_EQ(record::UtcText(rows[0].at).size(), 20u);  // 2026-12-24T18:30:00Z
  // The CSV: the header, the fields quoted where they must be.
  const std::string csv = record::AnswersCsv(rows);
  EXPECT_EQ(csv.substr(0, csv.find("\r\n")), "when,number,symbol,name,given,asked,answer,right");
  EXPECT_NE(csv.find(",26,Fe,Iron,name,number,26,1\r\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",26,Fe,Iron,name,symbol,\"Fx, \"\"y\"\"\",0\r\n"), std::string::npos) << csv;
}

// Records of the first schemas (answers without the element's symbol and name, no screens;
// then no memory of the facts) are brought up to the present one, their answers kept and
// each fact's memory made from them; they carry the mark from then on. Shown read-only, an
// old record is read as it is and not changed.
TEST(LearnerRecord, OlderSchemasAreMigrated) {
  for (const std::string& schema : {std::string(kSchema1), std::string(kSchema1) + kSchema2}) {
    TempDir dir;
    const std::string path = dir.File("record.sqlite3");
    Sql(path, schema);
    {
      record::Store reader;
      ASSERT_TRUE(reader.OpenToRead(path)) << reader.failure();
      EXPECT_EQ(reader.Facts()[size_t(Fact{8, Kind::Symbol, Kind::Number}.Index())].lapses, 1);
    }
    EXPECT_LE(SqlValue(path, "PRAGMA user_version"), 2);
    record::Store store;
    ASSERT_TRUE(store.Open(path)) << store.failure();
    store.Answer(kGold, Kind::Number, Kind::Name, "gold", true);
    const auto rows = store.Answers();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].answer, "oxygen");
    EXPECT_EQ(rows[2].name, "Gold");
    const FactState& named = store.Facts()[size_t(Fact{8, Kind::Symbol, Kind::Name}.Index())];
    EXPECT_EQ(named.reviews, 1);
    EXPECT_TRUE(named.last_right);
    EXPECT_EQ(store.Facts()[size_t(Fact{79, Kind::Number, Kind::Name}.Index())].reviews, 1);
    EXPECT_EQ(SqlValue(path, "PRAGMA user_version"), record::Store::kSchemaVersion);
    EXPECT_EQ(SqlValue(path, "PRAGMA application_id"), record::Store::kApplicationId);
    EXPECT_EQ(SqlValue(path, "SELECT count(*) FROM facts"), 3);
  }
}

// A migration that cannot finish (here a table of the new schema's name is in the way) leaves
// the record as it was: its version and every answer.
TEST(LearnerRecord, AMigrationCutShortLeavesTheRecordWhole) {
  TempDir dir;
  const std::string path = dir.File("record.sqlite3");
  // From the first schema: its second step would be done before the third fails.
  Sql(path, std::string(kSchema1) + "CREATE TABLE facts (x);");
  record::Store store;
  EXPECT_FALSE(store.Open(path));
  EXPECT_NE(store.failure().find("bring it up to date"), std::string::npos) << store.failure();
  EXPECT_EQ(SqlValue(path, "PRAGMA user_version"), 1);
  EXPECT_EQ(SqlValue(path, "SELECT count(*) FROM answers"), 2);
  EXPECT_EQ(SqlValue(path, "SELECT count(*) FROM pragma_table_info('answers')"), 7);
  EXPECT_EQ(SqlValue(path, "SELECT count(*) FROM sqlite_master WHERE name = 'shown'"), 0);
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
    store.Answer(kIron, Kind::Name, Kind::Number, "26", true);
    store.Shown(kIron, "find");
    EXPECT_FALSE(store.failure().empty());
    EXPECT_TRUE(store.Answers().empty());
  }
  EXPECT_EQ(dir.Read("damaged.sqlite3"), std::string(4096, 'x'));
  // A name that ends in a slash names a folder, a symbolic link to nothing names nothing: said
  // so, and nothing is made for either.
  std::filesystem::create_symlink(dir.File("elsewhere/record.sqlite3"), dir.File("link.sqlite3"));
  for (const auto& [path, why] : std::vector<std::pair<std::string, std::string>>{
           {dir.File("state/tessivar/"), "it names a folder, not a file"},
           {dir.File("link.sqlite3"), "it is a symbolic link to " +
                                          dir.File("elsewhere/record.sqlite3") +
                                          ", where there is nothing (name the record itself)"}}) {
    record::Store store;
    EXPECT_FALSE(store.Open(path));
    EXPECT_EQ(store.failure(), why);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("state")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("elsewhere")));
}

// SQLite's calls of the system failing as on a full disk.
ssize_t FullDiskWrite(int, const void*, size_t) {
  errno = ENOSPC;
  return -1;
}
ssize_t FullDiskPwrite(int, const void*, size_t, off_t) {
  errno = ENOSPC;
  return -1;
}
int FullDiskTruncate(int, off_t) {
  errno = ENOSPC;
  return -1;
}

// A record that cannot be written on a full disk says so: SQLite's word for the failure, taken
// before the rollback, and the system's where a call of it failed under SQLite's "disk I/O
// error".
TEST(LearnerRecord, AFullDiskIsSaidSo) {
  using Calls = std::vector<std::pair<const char*, sqlite3_syscall_ptr>>;
  const auto fake = [](auto* call) { return reinterpret_cast<sqlite3_syscall_ptr>(call); };
  const Calls writes = {{"write", fake(&FullDiskWrite)},
                        {"pwrite", fake(&FullDiskPwrite)},
                        {"pwrite64", fake(&FullDiskPwrite)}},
              truncates = {{"ftruncate", fake(&FullDiskTruncate)}};
  sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
  const auto fail = [vfs](const Calls& calls) {
    for (const auto& [call, failing] : calls) vfs->xSetSystemCall(vfs, call, failing);
  };
  const auto restore = [vfs](const Calls& calls) {
    for (const auto& [call, failing] : calls) vfs->xSetSystemCall(vfs, call, nullptr);
  };
  TempDir dir;
  {  // an answer in a record made before
    record::Store store;
    ASSERT_TRUE(store.Open(dir.File("record.sqlite3"))) << store.failure();
    store.Answer(kIron, Kind::Name, Kind::Number, "26", true);
    ASSERT_TRUE(store.failure().empty()) << store.failure();
    fail(writes);
    store.Answer(kGold, Kind::Name, Kind::Number, "79", true);
    restore(writes);
    EXPECT_EQ(store.failure(), "keep an answer: database or disk is full");
  }
  {  // a new record
    fail(truncates);
    record::Store store;
    const bool opened = store.Open(dir.File("new.sqlite3"));
    store.Answer(kIron, Kind::Name, Kind::Number, "26", true);
    restore(truncates);
    EXPECT_FALSE(opened && store.failure().empty());
    EXPECT_NE(store.failure().find("(No space left on device)"), std::string::npos)
        << store.failure();
  }
}

TEST(LearnerRecord, AReadOnlyRecordCannotBeKept) {
  if (::geteuid() == 0) GTEST_SKIP() << "as root every file can be written";
  TempDir dir;
  record::Store store;
  ASSERT_TRUE(store.Open(dir.File("read-only.sqlite3")));
  store.Answer(kIron, Kind::Name, Kind::Number, "26", true);
  std::filesystem::permissions(dir.File("read-only.sqlite3"), std::filesystem::perms::owner_read);
  record::Store reader;
  reader.Open(dir.File("read-only.sqlite3"));
  reader.Answer(kIron, Kind::Name, Kind::Number, "26", true);
  EXPECT_FALSE(reader.failure().empty());
}

// Files that are not records are never written, opened to keep or to read: another
// program's database, a record of a newer schema, an empty file (here behind a symlink), a
// device; nothing is left beside them either.
TEST(LearnerRecord, FilesThatAreNotRecordsAreLeftAlone) {
  TempDir dir;
  Sql(dir.File("other.db"), "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('mine');");
  Sql(dir.File("newer.sqlite3"), std::string(kSchema1) + kSchema2 +
                                     "PRAGMA user_version=9; PRAGMA application_id=" +
                                     std::to_string(record::Store::kApplicationId));
  dir.Write("empty", "");
  std::filesystem::create_symlink(dir.File("empty"), dir.File("link.sqlite3"));
  // Another program's table of the same name, at a version of its own that is one of ours.
  Sql(dir.File("answers.db"),
      "CREATE TABLE answers (question TEXT, reply TEXT); PRAGMA user_version=1;");
  // Our tables exactly, under another program's mark.
  Sql(dir.File("marked.db"), std::string(kSchema1) + kSchema2 + "PRAGMA application_id=4660;");
  struct Case {
    std::string path, why;
  };
  const Case cases[] = {{dir.File("other.db"), "it is not a Tessivar record"},
                        {dir.File("answers.db"), "it is not a Tessivar record"},
                        {dir.File("marked.db"), "it is not a Tessivar record"},
                        {dir.File("empty"), "it is not a Tessivar record"},
                        {dir.File("newer.sqlite3"), "written by a newer Tessivar (schema 9)"},
                        {dir.File("link.sqlite3"), "it is not a Tessivar record"},
                        {"/dev/null", "it is not a regular file"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string before = c.path == "/dev/null" ? "" : ReadBytes(c.path);
    for (bool write : {false, true}) {
      record::Store store;
      EXPECT_FALSE(write ? store.Open(c.path) : store.OpenToRead(c.path));
      EXPECT_NE(store.failure().find(c.why), std::string::npos) << store.failure();
      store.Answer(kIron, Kind::Name, Kind::Number, "26", true);
    }
    if (c.path != "/dev/null") {
      EXPECT_EQ(ReadBytes(c.path), before);
    }
    EXPECT_FALSE(std::filesystem::exists(c.path + "-wal"));
    EXPECT_FALSE(std::filesystem::exists(c.path + "-journal"));
  }
  EXPECT_FALSE(std::filesystem::exists("/dev/null-journal"));
}

// A record is the learner's alone: made readable by them only whatever the umask, and an
// older record made readable by all is closed to others when next kept.
TEST(LearnerRecord, TheRecordIsPrivate) {
  TempDir dir;
  const mode_t umask_was = ::umask(022);
  {
    record::Store store;
    ASSERT_TRUE(store.Open(dir.File("record.sqlite3"))) << store.failure();
    store.Answer(kIron, Kind::Name, Kind::Number, "26", true);
    for (const char* end : {"", "-wal", "-shm"}) {
      struct stat st {};
      ASSERT_EQ(::stat(dir.File(std::string("record.sqlite3") + end).c_str(), &st), 0) << end;
      EXPECT_EQ(st.st_mode & 0777, 0600u) << end;
    }
  }
  ::chmod(dir.File("record.sqlite3").c_str(), 0644);
  {
    record::Store store;
    ASSERT_TRUE(store.Open(dir.File("record.sqlite3"))) << store.failure();
  }
  struct stat st {};
  ::stat(dir.File("record.sqlite3").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ::umask(umask_was);
}

// `sessions` sessions that open the record at `path` at the same moment, each giving `answers`
// answers: what each says of the record at its end ("" where all was kept).
std::vector<std::string> SessionsAtOnce(const std::string& path, int sessions, int answers) {
  std::atomic<int> ready{0};
  std::vector<std::string> failures(static_cast<size_t>(sessions));
  std::vector<std::thread> running;
  for (int i = 0; i < sessions; ++i) {
    running.emplace_back([&, i] {
      ++ready;
      while (ready < sessions) std::this_thread::yield();
      record::Store store;
      store.Open(path);
      for (int a = 0; a < answers; ++a) {
        store.Answer(kIron, Kind::Name, Kind::Number, std::to_string(i), true);
      }
      failures[size_t(i)] = store.failure();
    });
  }
  for (std::thread& t : running) t.join();
  return failures;
}

// Where set, link() fails as it does on a file system without hard links (FAT, exFAT).
std::atomic<bool> no_hard_links{false};

}  // namespace

extern "C" int link(const char* from, const char* to) {
  if (no_hard_links) {
    errno = EPERM;
    return -1;
  }
  return ::linkat(AT_FDCWD, from, AT_FDCWD, to, 0);
}

namespace {

// Sessions that start together on a record not made yet: each keeps every answer it gives (the
// record is made whole before any of them can open it), on a file system with hard links or
// without.
TEST(LearnerRecord, SessionsStartingTogetherOnANewRecordKeepEveryAnswer) {
  constexpr int kSessions = 30, kAnswers = 10;
  for (int round = 0; round < 6; ++round) {
    no_hard_links = round % 2 == 1;
    TempDir dir;
    const std::string path = dir.File("state/tessivar/record.sqlite3");
    const std::vector<std::string> failures = SessionsAtOnce(path, kSessions, kAnswers);
    for (int i = 0; i < kSessions; ++i) EXPECT_EQ(failures[size_t(i)], "") << "session " << i;
    EXPECT_EQ(SqlValue(path, "SELECT count(*) FROM answers"), kSessions * kAnswers);
    int left = 0;  // nothing of the making is left beside it
    for (const auto& entry : std::filesystem::directory_iterator(dir.File("state/tessivar"))) {
      left += entry.path().filename().string().find(".new-") != std::string::npos;
    }
    EXPECT_EQ(left, 0);
  }
  no_hard_links = false;
}

// Where the record is: TESSIVAR_RECORD, "off" in any case and with spaces around it or not
// keeping none (a file named so is ./off); else the state folder.
TEST(LearnerRecord, WhereTheRecordIs) {
  struct Case {
    const char* setting;
    std::string path;
  };
  const Case cases[] = {{"off", ""},        {"OFF", ""},
                        {" off", ""},       {"Off ", ""},
                        {"./off", "./off"}, {"offline", "offline"},
                        {"o ff", "o ff"},   {"/r.sqlite3", "/r.sqlite3"}};
  const char* before = std::getenv("TESSIVAR_RECORD");
  const std::string kept = before ? before : "";
  for (const Case& c : cases) {
    ::setenv("TESSIVAR_RECORD", c.setting, 1);
    std::string path = "unset", error;
    EXPECT_TRUE(record::RecordPath(path, error)) << c.setting;
    EXPECT_EQ(path, c.path) << c.setting;
  }
  if (before) {
    ::setenv("TESSIVAR_RECORD", kept.c_str(), 1);
  } else {
    ::unsetenv("TESSIVAR_RECORD");
  }
}

// Sessions that open an old record at once bring it up to date once between them, and each
// keeps its answers (the upgrade's transaction takes the write lock before it reads the version).
TEST(LearnerRecord, SessionsOpeningAnOldRecordTogetherBringItUpOnce) {
  for (int round = 0; round < 10; ++round) {
    TempDir dir;
    const std::string path = dir.File("record.sqlite3");
    Sql(path, std::string(kSchema1) + kSchema2);
    constexpr int kSessions = 3;
    const std::vector<std::string> failures = SessionsAtOnce(path, kSessions, 1);
    for (int i = 0; i < kSessions; ++i) EXPECT_EQ(failures[size_t(i)], "") << "session " << i;
    EXPECT_EQ(SqlValue(path, "SELECT count(*) FROM answers"), 2 + kSessions);
    EXPECT_EQ(SqlValue(path, "PRAGMA user_version"), record::Store::kSchemaVersion);
  }
}

// Another session holding the write lock for a moment (under the busy timeout) does not cost
// an answer: the write waits for it.
TEST(LearnerRecord, TwoSessionsWritingAtOnceBothKeepTheirs) {
  TempDir dir;
  const std::string path = dir.File("record.sqlite3");
  record::Store first, second;
  ASSERT_TRUE(first.Open(path));
  ASSERT_TRUE(second.Open(path));
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::thread holder([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  });
  first.Answer(kIron, Kind::Name, Kind::Number, "26", true);
  holder.join();
  sqlite3_close(other);
  second.Answer(kGold, Kind::Name, Kind::Number, "79", true);
  EXPECT_EQ(first.failure(), "");
  EXPECT_EQ(second.failure(), "");
  EXPECT_EQ(first.Answers().size(), 2u);
}

// Another program holding the record to write for longer than an answer waits (an import of
// many answers): the session's answers and screens wait in memory, the screen never held up,
// and are kept in their order once it is free, at the next answer or at the session's end.
TEST(LearnerRecord, AnswersWaitForARecordHeldByAnotherWrite) {
  TempDir dir;
  const std::string path = dir.File("record.sqlite3");
  record::Store session;
  ASSERT_TRUE(session.Open(path));
  session.Answer(kIron, Kind::Name, Kind::Number, "26", true);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  const auto hold = [other] {
    return sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  };
  const auto release = [other] { sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr); };
  ASSERT_TRUE(hold());
  const auto before = std::chrono::steady_clock::now();
  session.Answer(kGold, Kind::Name, Kind::Number, "79", false);
  session.Shown(kGold, "find");
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
  release();
  session.Answer(kGold, Kind::Name, Kind::Symbol, "Au", true);  // the waiting ones first
  ASSERT_TRUE(hold());
  session.Answer(kIron, Kind::Name, Kind::Symbol, "Fe", true);
  EXPECT_TRUE(session.Waiting());
  std::thread later([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    release();
  });
  session.Finish();  // waits for it
  later.join();
  sqlite3_close(other);
  EXPECT_EQ(session.failure(), "");
  EXPECT_FALSE(session.Waiting());
  std::vector<std::string> kept;
  for (const record::AnswerRow& row : session.Answers()) kept.push_back(row.answer);
  EXPECT_EQ(kept, (std::vector<std::string>{"26", "79", "Au", "Fe"}));
  EXPECT_EQ(session.ShownCounts()[79], 1);
  EXPECT_EQ(session.Facts()[size_t(record::Fact{79, Kind::Name, Kind::Number}.Index())].lapses, 1);
}

}  // namespace
