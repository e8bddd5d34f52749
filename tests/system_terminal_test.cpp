// The system as a learner uses it, in a real terminal (tmux): the tessivar command, the
// hand-over from LUMBRISK to KORVANE, find, the quiz, the picture, and the way out.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "tests/support/session.h"
#include "tests/support/tmux.h"

using namespace testing_support;

namespace {

int Entries(const std::string& folder) {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

// The runs' own folders in a TMPDIR. The sound library may make its own runtime folder
// there too (PulseAudio's pulse-*, where XDG_RUNTIME_DIR is not set: the first program to
// play a tone makes it, and later ones use it again); that one is not ours to remove.
int RunFolders(const std::string& tmpdir) {
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(tmpdir)) {
    n += entry.path().filename().string().rfind("tessivar.", 0) == 0;
  }
  return n;
}

TEST(SystemTerminal, TheTessivarCommandFromTitleToExit) {
  TempDir work, elsewhere;
  Tmux tmux("TMPDIR=" + work.path() + " " + std::string(TESSIVAR_BUILD_DIR) + "/tessivar" + kAfter,
            elsewhere.path());
  ASSERT_TRUE(tmux.WaitFor("Tessivar, Version 4.0.1 SW", 10)) << tmux.Capture();
  ASSERT_TRUE(tmux.WaitFor("The flashing brackets", 8)) << tmux.Capture();
  EXPECT_EQ(RunFolders(work.path()), 1);  // the run's own folder, with the working copy in it
  tmux.SendText("x");
  ASSERT_TRUE(tmux.WaitFor("Beep Sounds are ON"));
  ASSERT_NO_FATAL_FAILURE(QuitAtTheMenu(tmux, "Y"));
  ExpectTerminalRestored(tmux, "Tessivar");
  EXPECT_EQ(RunFolders(work.path()), 0);  // nothing left behind
  EXPECT_EQ(Entries(elsewhere.path()), 0);
}

// TMPDIR named relative to the folder the command starts in: the run's folder is made there
// and removed at the end, though the programs run inside it.
TEST(SystemTerminal, ARelativeTmpdirLeavesNothingBehind) {
  TempDir elsewhere;
  std::filesystem::create_directory(elsewhere.File("scratch"));
  Tmux tmux("TMPDIR=scratch " + std::string(TESSIVAR_BUILD_DIR) + "/tessivar" + kAfter,
            elsewhere.path());
  ASSERT_TRUE(tmux.WaitFor("The flashing brackets", 10)) << tmux.Capture();
  EXPECT_EQ(RunFolders(elsewhere.File("scratch")), 1);
  tmux.SendText("x");
  ASSERT_TRUE(tmux.WaitFor("Beep Sounds are ON"));
  ASSERT_NO_FATAL_FAILURE(QuitAtTheMenu(tmux));
  EXPECT_EQ(RunFolders(elsewhere.File("scratch")), 0);
}

// What the command cannot use is said in Tessivar's words, as given (a backslash in it too),
// before anything runs: a TMPDIR where no folder can be made, an argument it does not know.
TEST(SystemTerminal, WhatTheCommandCannotUseIsSaidSo) {
  TempDir elsewhere;
  elsewhere.Write("a-file", "");
  const std::string made_in = "tessivar: the run's working folder cannot be made in ";
  struct Case {
    std::string run, said;
    int status;
  };
  for (const Case& c : std::vector<Case>{
           {"TMPDIR=" + elsewhere.File("missing") + " tessivar",
            made_in + elsewhere.File("missing") + " (TMPDIR names where it is made)\n", 1},
           {"TMPDIR=" + elsewhere.File("a-file") + " tessivar",
            made_in + elsewhere.File("a-file") + " (TMPDIR names where it is made)\n", 1},
           {"tessivar 'a\\cb'", "tessivar: unknown argument \"a\\cb\" (see tessivar --help)\n", 2},
           {"tessivar --window --progress",
            "tessivar: --window takes no other argument, not \"--progress\" (see tessivar "
            "--help)\n",
            2}}) {
    SCOPED_TRACE(c.run);
    const int status = std::system(("PATH=" + std::string(TESSIVAR_BUILD_DIR) + ":$PATH " + c.run +
                                    " </dev/null >" + elsewhere.File("out") + " 2>&1")
                                       .c_str());
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    EXPECT_EQ(elsewhere.Read("out"), c.said);
  }
}

// Files named relative to the folder the command starts in are taken there, not in the run's
// own folder that goes at the end: the learner's record and the sound of SDL's disk driver are
// kept there, and the window's font is read from there (here a file that is no font, said so
// by its name; without a display the terminal takes over).
TEST(SystemTerminal, RelativeNamesAreTakenWhereTheCommandStarted) {
  TempDir elsewhere;
  elsewhere.Write("notes.txt", "not a font\n");
  Tmux tmux(
      "env -u DISPLAY -u WAYLAND_DISPLAY TESSIVAR_FRONTEND=window TESSIVAR_FONT=notes.txt "
      "TESSIVAR_RECORD=mine.sqlite3 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=sound.raw " +
          std::string(TESSIVAR_BUILD_DIR) + "/tessivar" + kAfter,
      elsewhere.path());
  ASSERT_TRUE(tmux.WaitFor("The flashing brackets", 10)) << tmux.Capture();
  tmux.SendText("x");
  ASSERT_TRUE(tmux.WaitFor("Beep Sounds are ON"));
  ASSERT_NO_FATAL_FAILURE(QuitAtTheMenu(tmux));
  EXPECT_TRUE(elsewhere.Exists("mine.sqlite3"));
  EXPECT_NE(elsewhere.Read("sound.raw").find_first_not_of('\0'), std::string::npos)
      << "the tones are written where the command started";
  std::string screen = tmux.Capture();
  screen.erase(std::remove(screen.begin(), screen.end(), '\n'), screen.end());
  EXPECT_NE(screen.find(elsewhere.File("notes.txt") + " is not a PSF font"), std::string::npos)
      << screen;
}

TEST(SystemTerminal, TwoRunsAtOnce) {
  TempDir work, elsewhere;
  const std::string command =
      "TMPDIR=" + work.path() + " " + std::string(TESSIVAR_BUILD_DIR) + "/tessivar" + kAfter;
  Tmux first(command, elsewhere.path()), second(command, elsewhere.path());
  ASSERT_TRUE(first.WaitFor("The flashing brackets", 20)) << first.Capture();
  ASSERT_TRUE(second.WaitFor("The flashing brackets", 20)) << second.Capture();
  EXPECT_EQ(RunFolders(work.path()), 2);
  for (Tmux* t : {&first, &second}) {
    t->SendText("x");
    ASSERT_TRUE(t->WaitFor("Beep Sounds are ON"));
    ASSERT_NO_FATAL_FAILURE(FindElement(*t, "2", t == &first ? "79" : "47"));
  }
  EXPECT_TRUE(first.WaitFor("Gold"));
  EXPECT_TRUE(second.WaitFor("Silver"));
  for (Tmux* t : {&first, &second}) {
    t->SendKeys("F10");
    ASSERT_TRUE(t->WaitFor("Are you sure you wish to exit"));
    t->SendText("y");
  }
  ASSERT_TRUE(first.WaitFor("EXIT=0", 10));
  ASSERT_TRUE(second.WaitFor("EXIT=0", 10));
  EXPECT_EQ(RunFolders(work.path()), 0);
}

// `cmake --install` to a folder of its own: the command runs from there and finds its files.
TEST(SystemTerminal, TheInstalledCommand) {
  TempDir prefix, work, elsewhere;
  ASSERT_EQ(std::system(("cmake --install " + std::string(TESSIVAR_BUILD_DIR) + " --prefix " +
                         prefix.path() + " >/dev/null")
                            .c_str()),
            0);
  for (const char* file :
       {"bin/tessivar", "lib/tessivar/korvane", "lib/tessivar/lumbrisk",
        "lib/tessivar/Table1bk.chm", "lib/tessivar/ELMNT.PCL", "share/man/man6/tessivar.6.gz",
        "share/applications/org.tessivar.Tessivar.desktop",
        "share/metainfo/org.tessivar.Tessivar.metainfo.xml",
        "share/icons/hicolor/48x48/apps/tessivar.png",
        "share/icons/hicolor/scalable/apps/tessivar.svg", "share/doc/tessivar/copyright"}) {
    EXPECT_TRUE(prefix.Exists(file)) << file;
  }
  // The setting of the tests' pauses means nothing to the programs a user runs.
  Tmux tmux("TESSIVAR_TEST_PAUSE=handover TMPDIR=" + work.path() + " " +
                prefix.File("bin/tessivar") + kAfter,
            elsewhere.path());
  ASSERT_TRUE(tmux.WaitFor("The flashing brackets", 20)) << tmux.Capture();
  tmux.SendText("x");
  ASSERT_TRUE(tmux.WaitFor("Beep Sounds are ON"));
  ASSERT_NO_FATAL_FAILURE(QuitAtTheMenu(tmux));
  EXPECT_EQ(RunFolders(work.path()), 0);
  const testing_support::CommandResult help_run =
      testing_support::RunCommand(prefix.File("bin/tessivar") + " --help");
  const std::string& help = help_run.output;
  EXPECT_EQ(help_run.status, 0);
  EXPECT_NE(help.find("Usage: tessivar [--window]"), std::string::npos);
  for (const char* setting : {"TESSIVAR_FRONTEND", "TESSIVAR_ADAPTER", "TESSIVAR_SCALING",
                              "TESSIVAR_FONT", "SDL_AUDIODRIVER", "Exit status"}) {
    EXPECT_NE(help.find(setting), std::string::npos) << setting;
  }
  // Read on an 80-column terminal: no line wraps there.
  std::istringstream help_lines(help);
  for (std::string line; std::getline(help_lines, line);) EXPECT_LE(line.size(), 79u) << line;
  const testing_support::CommandResult version =
      testing_support::RunCommand(prefix.File("bin/tessivar") + " --version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, "tessivar 4.0.1\n");
}

TEST(SystemTerminal, AMissingMainProgramIsReported) {
  TempDir dir;
  testing_support::CopyShippedFiles(dir);
  Tmux tmux(RunDir() + "/lumbrisk" + kAfter, dir.path());
  ASSERT_TRUE(tmux.WaitFor("File not found", 15)) << tmux.Capture();
  EXPECT_NE(tmux.Capture().find("Please wait loading files..."), std::string::npos);
  tmux.SendKeys("Enter");
  ASSERT_TRUE(tmux.WaitFor("EXIT=1")) << tmux.Capture();
  EXPECT_NE(tmux.Capture().find("Tessivar: korvane.exe: File not found"), std::string::npos);
}

TEST(SystemTerminal, FindIronAndComeBack) {
  KorvaneInTmux k;
  k.ToMenu();
  EXPECT_TRUE(k.dir.Exists("Table1.chm"));
  ASSERT_NO_FATAL_FAILURE(FindElement(*k.tmux, "1", "iron"));
  ASSERT_TRUE(k.tmux->WaitFor("Valence/Oxydation: -->  +3, +2")) << k.tmux->Capture();
  EXPECT_NE(k.tmux->Capture().find("Melting Point ------->  1538 °C (1811 K)"), std::string::npos);
  ASSERT_NO_FATAL_FAILURE(BackFromFound(*k.tmux));
  k.Leave();
}

TEST(SystemTerminal, AQuizOfEachKindAndTheScoreGrowing) {
  KorvaneInTmux k;
  k.ToMenu();
  k.tmux->SendText("3");
  ASSERT_TRUE(k.tmux->WaitFor("Quiz Data by:"));
  const std::vector<std::pair<std::string, std::string>> kinds = {
      {"1", "Element name is:"}, {"2", "Element number is:"}, {"3", "The atomic symbol is:"}};
  for (const auto& [kind, label] : kinds) {
    k.tmux->SendText(kind);
    ASSERT_NO_FATAL_FAILURE(ChooseRange(*k.tmux, "1", "2"));
    for (int turn = 1; turn <= 2; ++turn) {
      ASSERT_TRUE(k.tmux->WaitFor(label)) << k.tmux->Capture();
      k.tmux->SendText("1");
      k.tmux->SendKeys("Enter");
      k.tmux->SendText("H");
      k.tmux->SendKeys("Enter");
      ASSERT_TRUE(k.tmux->WaitFor("Press any key to continue...")) << k.tmux->Capture();
      k.tmux->SendText("x");
      ASSERT_TRUE(k.tmux->WaitFor("ELECTRON DISTRIBUTION IN SHELLS"));
      k.tmux->SendText("x");
      ASSERT_TRUE(k.tmux->WaitFor(turn == 1 ? "out of  2  questions" : "out of  4  questions"))
          << k.tmux->Capture();
      k.tmux->SendText(turn == 1 ? "y" : "n");
    }
    ASSERT_TRUE(k.tmux->WaitFor("Quiz Data by:"));
  }
  k.tmux->SendText("4");
  ASSERT_TRUE(k.tmux->WaitFor("Beep Sounds are ON"));
  k.Leave();
}

TEST(SystemTerminal, ThePeriodicTablePictureUntilAKey) {
  KorvaneInTmux k;
  k.ToMenu();
  k.tmux->SendText("4");
  ASSERT_TRUE(k.tmux->WaitForGone("Beep Sounds are ON")) << k.tmux->Capture();
  EXPECT_EQ(k.tmux->Capture().find("Make your selection"), std::string::npos);
  k.tmux->SendText("x");
  ASSERT_TRUE(k.tmux->WaitFor("Beep Sounds are ON")) << k.tmux->Capture();
  const std::string clock = k.tmux->Line(25).substr(2, 8);
  EXPECT_TRUE(k.tmux->WaitForGone(clock, 3)) << "the clock does not run again";
  k.Leave();
}

}  // namespace

namespace {

// Keys a screen does not list do nothing, Shift, Ctrl or Alt with F10 among them; and an
// answer pasted at once arrives whole, though it is longer than the keyboard buffer.
TEST(SystemTerminal, ModifiedKeysIgnoredAndAPastedAnswerTakenWhole) {
  KorvaneInTmux k;
  k.ToMenu();
  for (const char* key : {"S-F10", "C-F10", "M-F10", "C-Up"}) k.tmux->SendKeys(key);
  EXPECT_FALSE(k.tmux->WaitFor("Are you sure you wish to exit", 1)) << k.tmux->Capture();
  EXPECT_TRUE(k.tmux->WaitFor("Make your selection"));
  ASSERT_NO_FATAL_FAILURE(FindElement(*k.tmux, "1", ""));
  k.dir.Write("answer.txt", std::string(116, ' ') + "gold");  // the name comes last
  k.tmux->LoadAndPaste(k.dir.File("answer.txt"));
  k.tmux->SendKeys("Enter");
  ASSERT_TRUE(k.tmux->WaitFor("Atomic Number: ------>  79")) << k.tmux->Capture();
  ASSERT_NO_FATAL_FAILURE(BackFromFound(*k.tmux));
  k.Leave();
}

// The time from a resize of the pane until `text` shows in it.
double SecondsUntilShownAfterResize(Tmux& tmux, int width, int height, const std::string& text) {
  const auto start = std::chrono::steady_clock::now();
  tmux.Resize(width, height);
  while (tmux.Capture().find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(3)) break;
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A resize is shown at once, not with the clock's next second: the notice of a pane too
// small, and the whole menu when it is large enough again. (tmux holds back a resize that
// follows another within about a second: they are spaced further apart.)
TEST(SystemTerminal, AResizeIsShownAtOnce) {
#ifdef __SANITIZE_ADDRESS__
  constexpr double kAtOnce = 0.15;  // a sanitizer build draws slowly (late, it is 0.5 s or more)
#else
  constexpr double kAtOnce = 0.05;
#endif
  KorvaneInTmux k;
  k.ToMenu();
  for (int i = 0; i < 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1200 + 300 * i));
    EXPECT_LT(SecondsUntilShownAfterResize(*k.tmux, 60, 20, "Please make this window larger."),
              kAtOnce);
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    EXPECT_LT(SecondsUntilShownAfterResize(*k.tmux, 80, 25, "Beep Sounds are ON"), kAtOnce)
        << k.tmux->Capture();
  }
  k.Leave();
}

// What KORVANE sends while it waits on the main menu, as strace sees its writes: one write
// a frame, a frame a clock second, and no more bytes than the cells that changed need (the
// two cells of the "s" toggle; a digit of the clock).
TEST(SystemTerminal, WaitingOnTheMenuCostsOneSmallWriteASecond) {
  if (std::system("command -v strace >/dev/null") != 0) GTEST_SKIP() << "no strace here";
  TempDir log;
  const std::string trace = log.File("writes");
  // (LeakSanitizer cannot work under ptrace: a sanitizer build leaves leaks to other tests.)
  KorvaneInTmux k("ASAN_OPTIONS=detect_leaks=0 strace -f -qq -e trace=write -e signal=none -o " +
                  trace + " ");
  k.ToMenu();
  Tmux& tmux = *k.tmux;
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const size_t before = log.Read("writes").size();
  std::this_thread::sleep_for(std::chrono::milliseconds(3200));
  tmux.SendText("s");
  ASSERT_TRUE(tmux.WaitFor("Beep Sounds are OFF"));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::string writes = log.Read("writes").substr(before);
  int frames = 0, largest = 0;
  std::istringstream lines(writes);
  for (std::string line; std::getline(lines, line);) {
    // The terminal's writes are its control codes (the program writes to the terminal
    // through a descriptor of its own).
    if (line.find(" write(") == std::string::npos || line.find(", \"\\33") == std::string::npos)
      continue;
    const size_t equals = line.rfind("= ");
    ASSERT_NE(equals, std::string::npos) << line;
    largest = std::max(largest, std::atoi(line.c_str() + equals + 2));
    ++frames;
  }
  EXPECT_GE(frames, 3) << writes;  // the clock's seconds and the toggle
  EXPECT_LE(frames, 6) << writes;  // and no more: one write a frame
  EXPECT_LE(largest, 45) << writes;
  k.Leave();
}

}  // namespace
