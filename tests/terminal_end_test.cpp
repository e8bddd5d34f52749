// What the programs leave in the terminal: the pane's title as it was, no answer of the
// terminal on the shell's line, the PC's colours on a light terminal, and an end on request
// even when the terminal takes nothing more.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "tests/support/pty.h"
#include "tests/support/session.h"
#include "tests/support/tmux.h"

using namespace testing_support;

namespace {

// The tessivar command from the title to the exit, in a pane whose title the shell set.
TEST(TerminalEnd, ThePanesTitleStaysAsItWas) {
  TempDir work, elsewhere;
  Tmux tmux("printf '\\033]2;my shell\\033\\\\'; sleep 1; TMPDIR=" + work.path() + " " +
                std::string(TESSIVAR_BUILD_DIR) + "/tessivar" + kAfter,
            elsewhere.path());
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_EQ(tmux.Display("#{pane_title}"), "my shell");
  ASSERT_TRUE(tmux.WaitFor("Tessivar, Version 4.0.1 SW", 10)) << tmux.Capture();
  EXPECT_EQ(tmux.Display("#{pane_title}"), "my shell");
  ASSERT_TRUE(tmux.WaitFor("The flashing brackets", 10)) << tmux.Capture();
  tmux.SendText("x");
  ASSERT_TRUE(tmux.WaitFor("Beep Sounds are ON"));
  EXPECT_EQ(tmux.Display("#{pane_title}"), "my shell");
  tmux.SendKeys("F10");
  ASSERT_TRUE(tmux.WaitFor("Are you sure you wish to exit"));
  tmux.SendText("y");
  ASSERT_TRUE(tmux.WaitFor("EXIT=0", 10)) << tmux.Capture();
  EXPECT_EQ(tmux.Display("#{pane_title}"), "my shell");
}

// LUMBRISK without its pictures ends at once, before a slow terminal (200 ms) has answered
// what it was asked: the answer is taken all the same, so the shell neither echoes nor reads
// it.
TEST(TerminalEnd, ALateAnswerNeverReachesTheShell) {
  TempDir dir;
  testing_support::CopyShippedFiles(dir);
  std::filesystem::remove(dir.File("ELMNT.PCL"));
  PtyProgram lumbrisk(RunDir() + "/lumbrisk", dir.path());
  ASSERT_TRUE(lumbrisk.ReadUntil("\x1b[c", 10)) << lumbrisk.output();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  lumbrisk.Type("\x1b[?1;2c");
  const int status = lumbrisk.Wait(10);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const size_t end = lumbrisk.output().size();
  lumbrisk.ReadFor(0.3);
  EXPECT_EQ(lumbrisk.output().find("[?1;2c", end), std::string::npos);  // not echoed
  EXPECT_EQ(lumbrisk.UnreadInput(), 0);
  EXPECT_TRUE(lumbrisk.InShellModes());
}

// On a terminal whose own background is white, every cell of LUMBRISK's credits and loading
// screen and of KORVANE's main menu is painted in the PC's colours, the black ones too.
TEST(TerminalEnd, EveryCellInThePcsColoursOnALightTerminal) {
  auto expect_every_cell_coloured = [](Tmux& tmux, const std::string& screen) {
    const auto cells = tmux.Cells(true);
    int uncoloured = 0;
    for (int row = 0; row < 25; ++row) {
      for (int col = 0; col < 80; ++col) uncoloured += cells[size_t(row)][size_t(col)].bg < 0;
    }
    EXPECT_EQ(uncoloured, 0) << screen << "\n" << tmux.Capture(true, true);
  };
  TempDir title;
  testing_support::CopyShippedFiles(title);  // no KORVANE: the loading screen stays
  Tmux lumbrisk(RunDir() + "/lumbrisk" + kAfter, title.path());
  lumbrisk.SetOption("window-style bg=white");
  ASSERT_TRUE(lumbrisk.WaitFor("Tessivar, Version 4.0.1 SW", 10)) << lumbrisk.Capture();
  expect_every_cell_coloured(lumbrisk, "the credits");
  ASSERT_TRUE(lumbrisk.WaitFor("File not found", 15)) << lumbrisk.Capture();
  expect_every_cell_coloured(lumbrisk, "the loading screen");

  KorvaneInTmux korvane;
  korvane.tmux->SetOption("window-style bg=white");
  korvane.ToMenu();
  expect_every_cell_coloured(*korvane.tmux, "the main menu");
}

// A terminal that stops reading during the star field (a link that hangs) holds LUMBRISK's
// output; SIGTERM ends it all the same within a second, by the signal, the terminal's modes
// given back.
TEST(TerminalEnd, ARequestToEndWhileTheTerminalTakesNothing) {
  TempDir dir;
  testing_support::CopyShippedFiles(dir);
  std::filesystem::create_symlink(RunDir() + "/korvane", dir.File("korvane"));
  PtyProgram lumbrisk(RunDir() + "/lumbrisk", dir.path());
  ASSERT_TRUE(lumbrisk.ReadUntil("4.0.1", 10)) << lumbrisk.output();
  lumbrisk.StallOutput(true);
  lumbrisk.ReadFor(1.0);  // what was under way; then the program waits on the terminal
  ASSERT_TRUE(lumbrisk.Signal(SIGTERM));
  const auto sent = std::chrono::steady_clock::now();
  const int status = lumbrisk.Wait(5);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
  ASSERT_NE(status, -1) << "still running";
  EXPECT_LT(seconds, 1.0);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);  // exit status 143 to a shell
  EXPECT_TRUE(lumbrisk.InShellModes());
  EXPECT_FALSE(dir.Exists("Table1.chm"));
}

}  // namespace
