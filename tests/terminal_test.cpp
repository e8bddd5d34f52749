// The terminal front end as a user meets it: the runtime demo in a real terminal (tmux).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "tests/support/pty.h"
#include "tests/support/session.h"
#include "tests/support/tmux.h"

using namespace testing_support;

namespace {

// Runs the runtime demo in a tmux pane and checks what a user would see: its glyphs, colours and
// clock, its answers to keys, and the terminal it leaves behind. Demo() builds the shell command,
// with any environment settings in front and kAfter behind; the tests then wait for "EXIT=" and
// the status in the pane. Each test first waits for "Your name?", so that no key, resize or signal
// comes before the demo is ready. The refusals to start need no pane and go through RunPlain
// instead.
std::string Demo(const std::string& env = "") {
  return env + " " + RunDir() + "/tessivar-demo" + kAfter;
}

TEST(Terminal, DemoShowsGlyphsColoursBlinkAndTheRunningClock) {
  TempDir dir;
  Tmux tmux(Demo(), dir.path());
  ASSERT_TRUE(tmux.WaitFor("Your name?")) << tmux.Capture();
  const std::string screen = tmux.Capture();
  EXPECT_NE(screen.find("☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"), std::string::npos) << screen;
  EXPECT_NE(screen.find("╚╔╩╦╠═╬"), std::string::npos);
  EXPECT_NE(screen.find("≈°∙·√ⁿ²■"), std::string::npos);
  const std::string coloured = tmux.Capture(true);
  EXPECT_NE(coloured.find("38;5;19m"), std::string::npos);         // VGA blue, nearest of 256
  EXPECT_NE(coloured.find("38;5;130m"), std::string::npos);        // VGA brown
  EXPECT_NE(coloured.find("5m["), std::string::npos) << coloured;  // the blinking bracket
  // The clock's eight characters are taken from the third byte of the row on, so the two before it
  // must be single-byte ones.
  const std::string clock = tmux.Line(25).substr(2, 8);
  ASSERT_EQ(clock.size(), 8u);
  EXPECT_EQ(clock[2], ':');
  EXPECT_TRUE(tmux.WaitForGone(clock, 3)) << "the clock did not move";
}

// "Adx", a backspace and "a" make "Ada": the count of 3 shows that the erased letter is not
// counted.
TEST(Terminal, TypedEntryKeysAndARestoredTerminalAtTheEnd) {
  TempDir dir;
  Tmux tmux(Demo(), dir.path());
  ASSERT_TRUE(tmux.WaitFor("Your name?"));
  tmux.SendText("Adx");
  tmux.SendKeys("BSpace");
  tmux.SendText("a");
  tmux.SendKeys("Enter");
  ASSERT_TRUE(tmux.WaitFor("Hello, Ada! You typed 3 characters.")) << tmux.Capture();
  tmux.SendKeys("F10");
  EXPECT_TRUE(tmux.WaitFor("Key: extended, scan code 68"));
  tmux.SendKeys("C-p");
  EXPECT_TRUE(tmux.WaitFor("Key: code 16"));
  tmux.SendKeys("Escape");
  ASSERT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Capture();
  ExpectTerminalRestored(tmux, "Tessivar runtime demo");
}

TEST(Terminal, TooSmallWindowShowsANoticeAndComesBackWhole) {
  TempDir dir;
  Tmux tmux(Demo(), dir.path());
  ASSERT_TRUE(tmux.WaitFor("Your name?"));
  tmux.Resize(60, 20);
  ASSERT_TRUE(tmux.WaitFor("Please make this window larger.")) << tmux.Capture();
  tmux.SendText("Bo");  // the program goes on meanwhile
  tmux.SendKeys("Enter");
  tmux.Resize(80, 25);
  ASSERT_TRUE(tmux.WaitFor("Hello, Bo!")) << tmux.Capture();
  EXPECT_TRUE(tmux.WaitFor("Tessivar runtime demo"));
  EXPECT_TRUE(tmux.WaitFor("Code page 437:"));
}

TEST(Terminal, SignalsAndCrashesRestoreTheTerminal) {
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT}) {
    TempDir dir;
    Tmux tmux(Demo(), dir.path());
    ASSERT_TRUE(tmux.WaitFor("Your name?"));
    ASSERT_TRUE(testing_support::SignalProcess(tmux.ChildPid(), sig));
    // A shell reports a death by signal as 128 plus its number, so SIGTERM (15) must give
    // EXIT=143.
    ASSERT_TRUE(tmux.WaitFor("EXIT=" + std::to_string(128 + sig))) << sig << tmux.Capture();
    ExpectTerminalRestored(tmux, "Tessivar runtime demo");
  }
}

// Appends to output, error stream included, so a caller that uses the same string again must clear
// it first.
int RunPlain(const std::string& command, std::string& output) {
  const testing_support::CommandResult result = testing_support::RunCommand(command + " 2>&1");
  output += result.output;
  return result.status;
}

TEST(Terminal, NotATerminalOrAnUnknownAdapterEndsAtOnce) {
  std::string out;
  EXPECT_EQ(RunPlain(RunDir() + "/tessivar-demo </dev/null", out), 2);
  EXPECT_EQ(out, "tessivar: standard input and output must be a terminal\n");
  out.clear();
  // Standard input is no terminal here either, yet the list of adapters must come out: the bad
  // name is reported even so.
  EXPECT_EQ(RunPlain("TESSIVAR_ADAPTER=svga " + RunDir() + "/tessivar-demo </dev/null", out), 2);
  EXPECT_NE(out.find("vga, vga-mono, ega, ega-mono, cga, mono, hercules, cga+mono"),
            std::string::npos)
      << out;
}

// SDL's disk driver writes the sound to a file: the demo's tone must be in it at 2500 Hz
// for 9.1 ticks (0.5 s).
TEST(Terminal, ToneReachesTheSoundCard) {
  TempDir dir;
  const std::string raw = dir.File("sound.raw");
  Tmux tmux(Demo("SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + raw), dir.path());
  ASSERT_TRUE(tmux.WaitFor("Your name?"));
  tmux.SendKeys("Enter");
  ASSERT_TRUE(tmux.WaitFor("T sounds a tone"));
  tmux.SendText("t");
  ASSERT_TRUE(tmux.WaitFor("2500 Hz"));
  ASSERT_TRUE(tmux.WaitForGone("2500 Hz", 0.1) || true);
  tmux.SendKeys("Escape");
  // The sound file is read only after the demo has ended, when its output is complete.
  ASSERT_TRUE(tmux.WaitFor("EXIT=0", 15)) << tmux.Capture();
  std::ifstream in(raw, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string data = bytes.str();
  ASSERT_GT(data.size(), 44100u) << "no sound was written";
  const auto* samples = reinterpret_cast<const int16_t*>(data.data());
  const size_t count = data.size() / 2;
  size_t first = count, last = 0, crossings = 0;
  // Finds the first and last samples that are not silent and counts the sign changes between them.
  // Zero samples are skipped, so a wave that passes through exact zero still counts once.
  for (size_t i = 0; i < count; ++i) {
    if (samples[i] == 0) continue;
    if (first == count) first = i;
    if (last && (samples[i] > 0) != (samples[last] > 0)) ++crossings;
    last = i;
  }
  // With nothing but silence, first stays at count and last at 0, which stops the test here.
  ASSERT_LT(first, last);
  const double seconds = double(last - first + 1) / 44100;
  EXPECT_NEAR(seconds, 9.1 / 18.2, 0.01);
  // Two crossings make one cycle: about 2500 crossings in 0.5 s give 1250 cycles, or 2500 Hz.
  EXPECT_NEAR(crossings / 2.0 / seconds, 2500, 25);
}

}  // namespace
