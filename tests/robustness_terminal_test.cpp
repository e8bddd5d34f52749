// The real programs under rough handling: killed at random moments, signals at every kind of
// screen, odd terminals, a huge paste.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#include "tests/support/pty.h"
#include "tests/support/session.h"
#include "tests/support/tmux.h"

using namespace testing_support;

namespace {

// KORVANE killed outright at 50 moments between its start and the main menu: the shipped
// file stays byte for byte the same, and the next start loads every record.
TEST(RoughHandling, KilledAtRandomMoments) {
  TempDir dir;
  testing_support::CopyShippedFiles(dir);
  const std::string shipped = dir.Read("Table1bk.chm");
  const std::string program = RunDir() + "/korvane";
  std::mt19937 random(20261222);
  for (int i = 0; i < 50; ++i) {
    int master = -1;
    winsize size{25, 80, 0, 0};
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (::chdir(dir.path().c_str()) != 0) ::_exit(127);
      ::setenv("TERM", "xterm-256color", 1);
      ::setenv("SDL_AUDIODRIVER", "dummy", 1);
      ::execl(program.c_str(), program.c_str(), nullptr);
      ::_exit(127);
    }
    const auto until =
        std::chrono::steady_clock::now() +
        std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 1400)(random));
    char buffer[4096];
    while (std::chrono::steady_clock::now() < until) {
      pollfd fd{master, POLLIN, 0};
      if (::poll(&fd, 1, 5) > 0 && ::read(master, buffer, sizeof buffer) <= 0) break;
    }
    ASSERT_TRUE(SignalProcess(pid, SIGKILL));
    ::waitpid(pid, nullptr, 0);
    ::close(master);
    ASSERT_EQ(dir.Read("Table1bk.chm"), shipped) << "after kill " << i;
  }
  Tmux tmux(program + kAfter, dir.path());
  ASSERT_TRUE(tmux.WaitFor("The flashing brackets", 15)) << tmux.Capture();
  tmux.SendText("x");
  ASSERT_TRUE(tmux.WaitFor("Beep Sounds are ON"));
  tmux.SendText("1");
  ASSERT_TRUE(tmux.WaitFor("Sequential Study"));
  tmux.SendText("1");
  EXPECT_TRUE(tmux.WaitFor("Number of Elements loaded =  118")) << tmux.Capture();
  EXPECT_EQ(dir.Read("Table1bk.chm"), shipped);
}

struct SignalCase {
  int signal;
  std::string program, where;
};

TEST(RoughHandling, SignalsOnEveryKindOfScreen) {
  const std::vector<SignalCase> cases = {{SIGTERM, "korvane", "menu"},
                                         {SIGHUP, "korvane", "tone"},
                                         {SIGQUIT, "korvane", "picture"},
                                         {SIGINT, "lumbrisk", "stars"},
                                         {SIGTERM, "lumbrisk", "title picture"}};
  for (const SignalCase& c : cases) {
    SCOPED_TRACE(c.where);
    TempDir dir;
    testing_support::CopyShippedFiles(dir);
    std::filesystem::create_symlink(RunDir() + "/korvane", dir.File("korvane"));
    Tmux tmux(RunDir() + "/" + c.program + kAfter, dir.path());
    if (c.program == "korvane") {
      ASSERT_TRUE(tmux.WaitFor("The flashing brackets", 10));
      tmux.SendText("x");
      ASSERT_TRUE(tmux.WaitFor("Beep Sounds are ON"));
      if (c.where == "tone") {
        ASSERT_NO_FATAL_FAILURE(FindElement(tmux, "1", "nothing"));
        ASSERT_TRUE(tmux.WaitFor("Sorry the program cannot find"));  // its tones play now
      } else if (c.where == "picture") {
        tmux.SendText("4");
        ASSERT_TRUE(tmux.WaitForGone("Beep Sounds are ON"));
      }
      ASSERT_TRUE(dir.Exists("Table1.chm"));
    } else if (c.where == "stars") {
      ASSERT_TRUE(tmux.WaitFor("Tessivar, Version 4.0.1 SW", 10));
    } else {
      // The title picture, held 4 s: signalled once it is on the screen.
      ASSERT_TRUE(testing_support::Within(10, [&] {
        return tmux.Capture().find_first_not_of(" \n") != std::string::npos;
      })) << tmux.Capture();
    }
    ASSERT_TRUE(SignalProcess(tmux.ChildPid(), c.signal));
    ASSERT_TRUE(tmux.WaitFor("EXIT=" + std::to_string(128 + c.signal))) << tmux.Capture();
    ExpectTerminalRestored(tmux, "[F10] to QUIT");
    EXPECT_FALSE(dir.Exists("Table1.chm"));  // the working copy goes with the program
  }
}

// Waits until process `pid` is stopped (state T), as TESSIVAR_TEST_PAUSE leaves it.
bool WaitUntilStopped(int pid, double seconds = 20) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'T') {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// A folder with the shipped files and KORVANE (of `programs`) beside them, as LUMBRISK
// finds it.
void ProgramFolder(TempDir& dir, const std::string& programs = RunDir()) {
  testing_support::CopyShippedFiles(dir);
  std::filesystem::create_symlink(programs + "/korvane", dir.File("korvane"));
}

struct MomentCase {
  std::string what, program, pause;
  std::vector<int> signals;  // sent while the program stands at `pause`, then SIGCONT
  int exit;
  std::string gone;  // a text of the screen that the program's end takes away
};

// Requests to end at the moments where one could be lost: just before LUMBRISK hands over,
// between the removal of LUMBRISK's handlers and KORVANE's own (held back across the exec,
// then taken by KORVANE, which gives the terminal back), and a second request while the
// first is being answered. The tests' copies of the programs stop themselves at the moment
// (TESSIVAR_TEST_PAUSE), so the timing is exact.
TEST(RoughHandling, SignalsAtTheExactMoments) {
  const std::vector<MomentCase> cases = {
      {"before the hand-over", "lumbrisk", "handover", {SIGTERM}, 128 + SIGTERM, "Please wait"},
      // Only KORVANE, which takes the request, gives the title's screen back.
      {"during the hand-over", "lumbrisk", "exec", {SIGINT}, 128 + SIGINT, "Please wait"},
      {"asked twice", "korvane", "signal", {SIGHUP}, 128 + SIGHUP, "[F10] to QUIT"},
  };
  for (const MomentCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ProgramFolder(dir, HookedRunDir());
    Tmux tmux("TESSIVAR_TEST_PAUSE=" + c.pause + " " + HookedRunDir() + "/" + c.program + kAfter,
              dir.path());
    if (c.program == "korvane") {  // the first request, at the main menu
      ASSERT_TRUE(tmux.WaitFor("The flashing brackets", 10));
      tmux.SendText("x");
      ASSERT_TRUE(tmux.WaitFor("Beep Sounds are ON"));
      ASSERT_TRUE(dir.Exists("Table1.chm"));
      ASSERT_TRUE(SignalProcess(tmux.ChildPid(), SIGHUP));
    }
    const int pid = tmux.ChildPid();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitUntilStopped(pid)) << tmux.Capture();
    for (int signal : c.signals) ASSERT_TRUE(SignalProcess(pid, signal));
    ASSERT_TRUE(SignalProcess(pid, SIGCONT));
    ASSERT_TRUE(tmux.WaitFor("EXIT=" + std::to_string(c.exit))) << tmux.Capture();
    ExpectTerminalRestored(tmux, c.gone);
    EXPECT_FALSE(dir.Exists("Table1.chm"));
    if (c.pause == "handover") {
      EXPECT_EQ(tmux.Capture().find("The flashing brackets"), std::string::npos);
    }
  }
}

// A crash restores the terminal and takes the plain working copy with it.
TEST(RoughHandling, CrashesLeaveNoPlainCopy) {
  for (int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE}) {
    SCOPED_TRACE(signal);
    TempDir dir;
    ProgramFolder(dir);
    Tmux tmux("ulimit -c 0; " + RunDir() + "/korvane" + kAfter, dir.path());
    ASSERT_TRUE(tmux.WaitFor("The flashing brackets", 10));
    tmux.SendText("x");
    ASSERT_TRUE(tmux.WaitFor("Beep Sounds are ON"));
    ASSERT_TRUE(dir.Exists("Table1.chm"));
    ASSERT_TRUE(SignalProcess(tmux.ChildPid(), signal));
    ASSERT_TRUE(tmux.WaitFor("EXIT=" + std::to_string(128 + signal))) << tmux.Capture();
    ExpectTerminalRestored(tmux, "[F10] to QUIT");
    EXPECT_FALSE(dir.Exists("Table1.chm"));
  }
}

// A pipe where a file is looked for holds nothing up: the shipped data or a leftover copy
// as a pipe gives the error trap's message, and F10 ends the program; the picture library
// as a pipe ends the program as a missing one does.
TEST(RoughHandling, PipesInPlaceOfFiles) {
  for (const std::string name : {"Table1bk.chm", "Table1.chm"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    ProgramFolder(dir);
    ::unlink(dir.File(name).c_str());
    ASSERT_EQ(::mkfifo(dir.File(name).c_str(), 0644), 0);
    Tmux tmux(RunDir() + "/korvane" + kAfter, dir.path());
    ASSERT_TRUE(tmux.WaitFor("<<<< FILE NOT FOUND >>>>", 10)) << tmux.Capture();
    tmux.SendKeys("F10");
    ASSERT_TRUE(tmux.WaitFor("EXIT=1")) << tmux.Capture();
    ExpectTerminalRestored(tmux, "[F10] to QUIT");
  }
  TempDir dir;
  ProgramFolder(dir);
  ::unlink(dir.File("ELMNT.PCL").c_str());
  ASSERT_EQ(::mkfifo(dir.File("ELMNT.PCL").c_str(), 0644), 0);
  {
    Tmux tmux(RunDir() + "/lumbrisk" + kAfter, dir.path());
    ASSERT_TRUE(tmux.WaitFor("EXIT=0", 10)) << tmux.Capture();
    ExpectTerminalRestored(tmux, "Tessivar");
  }
  Tmux tmux(RunDir() + "/korvane" + kAfter, dir.path());
  ASSERT_TRUE(tmux.WaitFor("The flashing brackets", 10));
  tmux.SendText("x");
  ASSERT_TRUE(tmux.WaitFor("Beep Sounds are ON"));
  tmux.SendText("4");
  ASSERT_TRUE(tmux.WaitFor("EXIT=0", 10)) << tmux.Capture();
  ExpectTerminalRestored(tmux, "[F10] to QUIT");
  EXPECT_FALSE(dir.Exists("Table1.chm"));
}

// The terminal itself goes away (the window is closed): the program ends and takes its
// working copy with it.
TEST(RoughHandling, TheTerminalClosed) {
  TempDir dir;
  testing_support::CopyShippedFiles(dir);
  auto tmux = std::make_unique<Tmux>(RunDir() + "/korvane", dir.path());
  ASSERT_TRUE(tmux->WaitFor("The flashing brackets", 10));
  ASSERT_TRUE(dir.Exists("Table1.chm"));
  tmux.reset();  // the whole tmux server, and with it the terminal, is gone
  bool removed = false;
  for (int i = 0; i < 100 && !removed; ++i) {
    removed = !dir.Exists("Table1.chm");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(removed);
}

TEST(RoughHandling, OddTerminals) {
  TempDir dir;
  {
    Tmux tmux("env -u TERM " + RunDir() + "/tessivar-demo" + kAfter, dir.path());
    ASSERT_TRUE(tmux.WaitFor("Your name?")) << tmux.Capture();
    tmux.SendKeys("Enter");
    tmux.SendKeys("Escape");
    ASSERT_TRUE(tmux.WaitFor("EXIT=0"));
    EXPECT_NE(tmux.Capture().find("TERM is not set; assuming a VT100 terminal"), std::string::npos);
  }
  {
    Tmux tmux("TERM=dumb " + RunDir() + "/tessivar-demo" + kAfter, dir.path());
    ASSERT_TRUE(tmux.WaitFor("EXIT=2")) << tmux.Capture();
    EXPECT_NE(tmux.Capture().find("cannot place text on the screen"), std::string::npos);
  }
  {
    Tmux tmux(RunDir() + "/tessivar-demo" + kAfter, dir.path(), 80, 25, "screen");  // 8 colours
    ASSERT_TRUE(tmux.WaitFor("Your name?")) << tmux.Capture();
    const std::string coloured = tmux.Capture(true);
    EXPECT_NE(coloured.find("\x1b[44m"), std::string::npos) << coloured;  // blue background
    EXPECT_NE(coloured.find("\x1b[1m"), std::string::npos);               // bright as bold
    tmux.SendKeys("Enter");
    tmux.SendKeys("Escape");
    ASSERT_TRUE(tmux.WaitFor("EXIT=0"));
  }
}

TEST(RoughHandling, AMegabytePastedIntoATypedEntry) {
  TempDir dir;
#ifdef __SANITIZE_ADDRESS__
  const size_t size = 1 << 17;  // every key is taken, and a sanitizer build takes them slowly
#else
  const size_t size = 1 << 20;
#endif
  dir.Write("paste.txt", std::string(size, 'a'));
  Tmux tmux(RunDir() + "/tessivar-demo" + kAfter, dir.path());
  ASSERT_TRUE(tmux.WaitFor("Your name?"));
  tmux.LoadAndPaste(dir.File("paste.txt"));
  // Nothing typed is lost, however much comes at once: the entry takes its 255 characters,
  // passes over the rest, and the Enter after them ends it.
  tmux.SendKeys("Enter");
  ASSERT_TRUE(tmux.WaitFor("You typed 255 characters.", 60)) << tmux.Capture();
  EXPECT_NE(tmux.Capture().find("Hello, aaaa"), std::string::npos);
  tmux.SendKeys("F10");
  EXPECT_TRUE(tmux.WaitFor("scan code 68", 30)) << tmux.Capture();
  tmux.SendKeys("Escape");
  ASSERT_TRUE(tmux.WaitFor("EXIT=0", 10)) << tmux.Capture();
  ExpectTerminalRestored(tmux, "[F10] to QUIT");
}

}  // namespace
