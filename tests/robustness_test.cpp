// Whatever happens to the disk or the folder, the program goes on or ends cleanly, never
// reads a half-made working copy as its data, and never changes the shipped file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "console/console.h"
#include "korvane/element_table.h"
#include "korvane/error_trap.h"
#include "korvane/korvane.h"
#include "pc/program.h"
#include "tests/support/korvane_session.h"

using namespace testing_support;

namespace {

// Starts KORVANE on the shipped files with `prepare` done to the machine first; F10 at any
// prompt the trouble brings up.
RunResult Start(Session& s, const std::function<void()>& prepare) {
  s.AddShippedFiles();
  prepare();
  s.host.Stop();
  return s.Run(KorvaneMain);
}

void ExpectShippedFileUnchanged(Session& s) {
  std::ifstream in(RunDir() + "/Table1bk.chm", std::ios::binary);
  std::stringstream shipped;
  shipped << in.rdbuf();
  EXPECT_EQ(s.dir.Read("Table1bk.chm"), shipped.str());
}

TEST(Robustness, ASecondRunInTheSameFolderIsTurnedAway) {
  Session s;
  s.AddShippedFiles();
  const int fd = ::open(s.dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);  // the first run holds the folder
  RunResult r = s.Run(KorvaneMain);
  ::close(fd);
  EXPECT_TRUE(r.exited(1)) << r.message;
  EXPECT_NE(pc::PendingReport().find("already running in this folder"), std::string::npos);
  EXPECT_FALSE(s.dir.Exists("Table1.chm"));
  ExpectShippedFileUnchanged(s);
}

TEST(Robustness, AFolderThatCannotBeWrittenHasAWayOut) {
  Session s;
  s.host.WaitFor("FILE NOT FOUND").F10();
  RunResult r = Start(s, [&] { s.machine().dos().WriteProtect(true); });
  EXPECT_TRUE(r.exited(1)) << r.message;
  EXPECT_NE(pc::PendingReport().find("could not be made from Table1bk.chm"), std::string::npos)
      << pc::PendingReport();
  EXPECT_FALSE(s.dir.Exists("Table1.chm"));
  ExpectShippedFileUnchanged(s);
}

TEST(Robustness, AReadOnlyFolderForReal) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write into a read-only folder";
  Session s;
  s.AddShippedFiles();
  ASSERT_EQ(::chmod(s.dir.path().c_str(), 0555), 0);
  s.host.WaitFor("FILE NOT FOUND").F10();
  RunResult r = s.Run(KorvaneMain);
  ::chmod(s.dir.path().c_str(), 0755);
  EXPECT_TRUE(r.exited(1)) << r.message;
  ExpectShippedFileUnchanged(s);
}

TEST(Robustness, ADiskThatFillsDuringTheCopy) {
  for (long space : {0L, 100L, 5000L, 15000L}) {
    Session s;
    s.host.WaitFor("FILE NOT FOUND").F10();
    RunResult r = Start(s, [&] { s.machine().dos().LimitSpace(space); });
    EXPECT_TRUE(r.exited(1)) << space << r.message;
    EXPECT_EQ(ElementCount, 0) << space;  // a short copy is never read
    EXPECT_FALSE(s.dir.Exists("Table1.chm"));
    ExpectShippedFileUnchanged(s);
  }
}

// A disk operation that fails at each point in turn of the copy, the decipher and the
// reading: the program either has every record right or ends, never with a half.
TEST(Robustness, ADiskFailingAtAnyPointOfTheLoading) {
  std::vector<std::string> names;
  {
    Session clean;
    clean.AddShippedFiles();
    ASSERT_TRUE(clean
                    .Run([] {
                      console::ResetRuntime();
                      LoadElementTable();
                      return int(ElementCount);
                    })
                    .exited(118));
    names.assign(ElementTable.Name.begin(), ElementTable.Name.end());
  }
  for (int skip = 0; skip < 40; ++skip) {
    Session s;
    s.host.F10().F10().F10();
    s.AddShippedFiles();
    s.machine().dos().InjectCriticalError(pc::critical::kGeneralFailure, 1, 0, skip);
    RunResult r = s.Run([] {
      console::ResetRuntime();
      ArmErrorTrap();
      LoadElementTable();
      return int(ElementCount);
    });
    SCOPED_TRACE(skip);
    if (r.exited(118)) {
      EXPECT_EQ(ElementTable.Name[1], "Hydrogen");
      EXPECT_EQ(ElementTable.Name[118], "Oganesson");
      EXPECT_EQ(ElementTable.ShellQ[118], "8");
      EXPECT_EQ(ElementTable.ShellL[1], "");
      EXPECT_EQ(ElementTable.AtomicNumber[79], 79.0f);
    } else {
      EXPECT_TRUE(r.exited(1)) << r.message;
    }
    // Whatever was read before the end is the shipped data, nothing else.
    for (int i = 1; i <= int(ElementCount); ++i)
      ASSERT_EQ(ElementTable.Name[size_t(i)], names[size_t(i)]);
    ExpectShippedFileUnchanged(s);
  }
}

TEST(Robustness, UnexpectedErrorsEndInTheProgramErrorPathNotACrash) {
  Session t;
  t.host.WaitFor("PROGRAM ERROR").Key(0x1C0D);
  t.AddShippedFiles();
  RunResult u = t.Run([] {
    console::ResetRuntime();
    try {
      console::Locate(0, 0);  // an invalid argument to a screen operation
    } catch (const console::RuntimeError& e) {
      ProgramError(e.number);
    }
    return 0;
  });
  EXPECT_TRUE(u.exited(1)) << u.message;
  EXPECT_NE(pc::PendingReport().find("error 5: Illegal function call"), std::string::npos);
}

}  // namespace
