// What the programs leave in the terminal: the pane's title as it was, no answer of the
// terminal on the shell's line, the PC's colours on a light terminal, and an end on request
// even when the terminal takes nothing more; and the looks a learner can ask of it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "host/screen_look.h"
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
  ASSERT_TRUE(Within(5, [&] { return tmux.Display("#{pane_title}") == "my shell"; }))
      << tmux.Display("#{pane_title}");
  ASSERT_TRUE(tmux.WaitFor("Tessivar, Version 4.0.1 SW", 10)) << tmux.Capture();
  EXPECT_EQ(tmux.Display("#{pane_title}"), "my shell");
  ASSERT_TRUE(tmux.WaitFor("The flashing brackets", 10)) << tmux.Capture();
  tmux.SendText("x");
  ASSERT_TRUE(tmux.WaitFor("Beep Sounds are ON"));
  EXPECT_EQ(tmux.Display("#{pane_title}"), "my shell");
  ASSERT_NO_FATAL_FAILURE(QuitAtTheMenu(tmux));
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
// screen and of KORVANE's main menu is painted in the PC's colours, the black ones too, and
// the last ones of the last row: under tmux's own TERM and under an xterm's that claims to
// erase in the colour set (bce).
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

  for (const char* term : {"tmux-256color", "xterm-256color"}) {
    TempDir dir;
    testing_support::CopyShippedFiles(dir);
    Tmux korvane(RunDir() + "/korvane" + kAfter, dir.path(), 80, 25, term);
    korvane.SetOption("window-style bg=white");
    ASSERT_TRUE(korvane.WaitFor("The flashing brackets")) << korvane.Capture();
    korvane.SendText("x");
    ASSERT_TRUE(korvane.WaitFor("Beep Sounds are ON")) << korvane.Capture();
    expect_every_cell_coloured(korvane, std::string("the main menu, TERM=") + term);
  }
}

// What the terminal is sent for steady text and behind a multiplexer: with TESSIVAR_BLINK=off
// a steady underline cursor (DECSCUSR 4), no blink attribute, and the terminal's own cursor
// again at the end; the kitty graphics query (an APC string, which tmux takes for the pane's
// title) only where no multiplexer is named, whatever TERM says.
TEST(TerminalEnd, SteadyTextAndAMultiplexerAsTheTerminalIsTold) {
  struct Case {
    std::vector<std::string> env;
    bool steady, apc;
  };
  const Case cases[] = {{{}, false, true},
                        {{"TESSIVAR_BLINK=off"}, true, true},
                        {{"TMUX=/tmp/tmux-1000/default,1234,0"}, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env.empty() ? "as it is" : c.env[0]);
    TempDir dir;
    testing_support::CopyShippedFiles(dir);
    PtyProgram korvane(RunDir() + "/korvane", dir.path(), c.env);
    ASSERT_TRUE(korvane.ReadUntil("flashing brackets", 10)) << korvane.output();
    korvane.Type("x");
    ASSERT_TRUE(korvane.ReadUntil("Beep Sounds are", 10));
    korvane.ReadFor(0.6);  // a blink of the brackets
    ASSERT_TRUE(korvane.Signal(SIGTERM));
    ASSERT_NE(korvane.Wait(5), -1);
    korvane.ReadFor(0.2);  // the last of it
    const std::string& out = korvane.output();
    EXPECT_EQ(out.find("\x1b[4 q") != std::string::npos, c.steady);
    EXPECT_EQ(out.find("\x1b[2 q") != std::string::npos, c.steady);
    EXPECT_EQ(out.find("\x1b[5m") != std::string::npos, !c.steady);
    EXPECT_EQ(out.find("\x1b_G") != std::string::npos, c.apc);
  }
}

// On a Linux virtual console whose colour map is not the PC's (here one set with setvtrgb, as
// the shim gives it), KORVANE sets the PC's colours and gives the console's own back at the
// end, whether it is quit from its menu or ended by a signal.
TEST(TerminalEnd, TheConsolesOwnColoursComeBack) {
  std::string own;  // the shim's map: colour n is 0x10 * n, 0x20, 0x30
  for (int n = 0; n < 16; ++n) {
    char code[16];
    std::snprintf(code, sizeof code, "\x1b]P%x%02x2030", n, 0x10 * n);
    own += code;
  }
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::vector<std::string> env = {
      std::string("LD_PRELOAD=") + CONSOLE_MAP_SHIM,
      "ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":verify_asan_link_order=0"};
  for (const bool by_signal : {false, true}) {
    SCOPED_TRACE(by_signal ? "ended by SIGTERM" : "quit from the menu");
    TempDir dir;
    testing_support::CopyShippedFiles(dir);
    PtyProgram korvane(RunDir() + "/korvane", dir.path(), env, "linux");
    ASSERT_TRUE(korvane.ReadUntil("flashing brackets", 10)) << korvane.output();
    korvane.Type("x");
    ASSERT_TRUE(korvane.ReadUntil("Beep Sounds are", 10));
    if (by_signal) {
      ASSERT_TRUE(korvane.Signal(SIGTERM));
    } else {
      korvane.Type("\x1b[21~");  // F10, as the console sends it
      ASSERT_TRUE(korvane.ReadUntil("Are you sure", 10));
      korvane.Type("y");
    }
    ASSERT_NE(korvane.Wait(5), -1);
    korvane.ReadFor(0.2);  // the last of it
    const std::string& out = korvane.output();
    const size_t pc = out.rfind("\x1b]P1aa0000\x1b]P200aa00");  // the PC's red and green
    ASSERT_NE(pc, std::string::npos) << "the PC's colours were not set";
    const size_t back = out.rfind(own);
    ASSERT_NE(back, std::string::npos) << "the console's colours were not given back";
    EXPECT_GT(back, pc);
  }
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

// xterm's 256 colours as RGB, from xterm's own definition: the cube of levels 0, 95, 135,
// 175, 215, 255, then 24 greys from 8 in steps of 10.
uint32_t Xterm256(int index) {
  static const uint32_t kLevels[6] = {0, 95, 135, 175, 215, 255};
  if (index >= 232) return uint32_t(8 + 10 * (index - 232)) * 0x010101u;
  const int i = index - 16;
  return kLevels[i / 36] << 16 | kLevels[i / 6 % 6] << 8 | kLevels[i % 6];
}

// KORVANE's main menu, Iron's screen, a quiz turn and the score, in a pane: each screen's
// cells as the pane has them.
std::vector<std::vector<std::vector<PaneCell>>> ScreensInAPane(const std::string& settings) {
  KorvaneInTmux k(settings + " ");
  std::vector<std::vector<std::vector<PaneCell>>> screens;
  k.ToMenu();
  screens.push_back(k.tmux->Cells(true));
  FindElement(*k.tmux, "2", "26");
  EXPECT_TRUE(k.tmux->WaitFor("Iron"));
  screens.push_back(k.tmux->Cells(true));
  BackFromFound(*k.tmux);
  StartQuiz(*k.tmux, "1", "1", "2");
  EXPECT_TRUE(k.tmux->WaitFor("Element Quiz"));
  screens.push_back(k.tmux->Cells(true));
  k.tmux->SendText("1");
  k.tmux->SendKeys("Enter");
  k.tmux->SendText("H");
  k.tmux->SendKeys("Enter");
  EXPECT_TRUE(k.tmux->WaitFor("Press any key"));
  k.tmux->SendText("x");
  EXPECT_TRUE(k.tmux->WaitFor("ELECTRON"));
  k.tmux->SendText("x");
  EXPECT_TRUE(k.tmux->WaitFor("Another question"));
  screens.push_back(k.tmux->Cells(true));
  return screens;
}

// TESSIVAR_BLINK=off: the bracketed keys are shown steadily, with no blink attribute sent.
TEST(TerminalLooks, SteadyTextSendsNoBlink) {
  for (const std::string blink : {"on", "off"}) {
    SCOPED_TRACE(blink);
    int blinking = 0;
    for (const auto& screen : ScreensInAPane("TESSIVAR_BLINK=" + blink)) {
      for (const auto& row : screen)
        for (const PaneCell& cell : row) blinking += cell.blink;
    }
    if (blink == "off") {
      EXPECT_EQ(blinking, 0);
    } else {
      EXPECT_GT(blinking, 0);  // the brackets, as the PC shows them
    }
  }
}

// TESSIVAR_PALETTE=contrast in a 256-colour terminal: every cell that shows a character
// stands at 4.5 : 1 or more against its background.
TEST(TerminalLooks, TheContrastPaletteInA256ColourTerminal) {
  int screen_number = 0;
  for (const auto& screen : ScreensInAPane("TESSIVAR_PALETTE=contrast")) {
    ++screen_number;
    int checked = 0;
    for (size_t row = 0; row < 25; ++row) {
      for (size_t col = 0; col < 80; ++col) {
        const PaneCell& cell = screen[row][col];
        if (cell.ch == " " || cell.fg == cell.bg) continue;
        ASSERT_GE(cell.fg, 16) << row << ":" << col;  // never the terminal's own 16
        ASSERT_GE(cell.bg, 16) << row << ":" << col;
        EXPECT_GE(host::ContrastRatio(Xterm256(cell.fg), Xterm256(cell.bg)), 4.5)
            << "screen " << screen_number << " at " << row + 1 << ":" << col + 1 << " " << cell.ch;
        ++checked;
      }
    }
    EXPECT_GT(checked, 100) << screen_number;
  }
}

// TESSIVAR_PALETTE=contrast in terminals of 8 colours (TERM=xterm, screen), where bright is
// bold and drawn bright: every cell that shows a character stands at 4.5 : 1 or more by the
// colours as drawn (xterm's defaults), bright white on grey and bright blue as drawn too.
// xterm's default colours for ANSI 0 to 15 (its XTerm-col.ad).
constexpr uint32_t kXtermColours[16] = {0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD,
                                        0x00CDCD, 0xE5E5E5, 0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00,
                                        0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

TEST(TerminalLooks, TheContrastPaletteInAnEightColourTerminal) {
  for (const char* term : {"xterm", "screen"}) {
    int screen_number = 0;
    for (const auto& screen :
         ScreensInAPane(std::string("TERM=") + term + " TESSIVAR_PALETTE=contrast")) {
      ++screen_number;
      int checked = 0, under = 0;
      for (size_t row = 0; row < 25; ++row) {
        for (size_t col = 0; col < 80; ++col) {
          const PaneCell& cell = screen[row][col];
          if (cell.ch == " " || cell.fg < 0 || cell.bg < 0) continue;
          ASSERT_LT(cell.fg, 8) << term << " " << row << ":" << col;
          ASSERT_LT(cell.bg, 8) << term << " " << row << ":" << col;
          const uint32_t drawn = kXtermColours[cell.fg + (cell.bold ? 8 : 0)];
          const double ratio = host::ContrastRatio(drawn, kXtermColours[cell.bg]);
          under += ratio < 4.5;
          EXPECT_GE(ratio, 4.5) << term << ", screen " << screen_number << " at " << row + 1 << ":"
                                << col + 1 << " " << cell.ch;
          ++checked;
        }
      }
      EXPECT_GT(checked, 100) << term << " " << screen_number;
      if (under > 0) break;  // one screen's cells are enough to tell
    }
  }
}

}  // namespace
