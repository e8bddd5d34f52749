// The title program: the star field and its passes, the title box, and LUMBRISK's whole run
// to the hand-over, timed on the virtual clock.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <set>

#include "console/console.h"
#include "host/headless/headless_host.h"
#include "korvane/korvane.h"
#include "pc/program.h"
#include "tests/support/korvane_session.h"
#include "title/lumbrisk.h"
#include "title/star_field.h"

using namespace testing_support;

namespace {

void Tick(pc::Machine& m) {
  m.WaitUntil(m.timer().NextTickAt(), host::WaitReason::Clock);
}

// Marks every cell of the screen, so that writes show.
void Mark(pc::Machine& m) {
  for (int i = 0; i < 2000; ++i) {
    m.Poke(0xB800, uint16_t(i * 2), 'Z');
    m.Poke(0xB800, uint16_t(i * 2 + 1), 0x5A);
  }
}

bool Marked(pc::Machine& m, int row, int col) {
  const auto at = uint16_t(((row - 1) * 80 + col - 1) * 2);
  return m.Peek(0xB800, at) == 'Z' && m.Peek(0xB800, uint16_t(at + 1)) == 0x5A;
}

void StartField() {
  int16_t top = 10, left = 20, bottom = 16, right = 60;
  TwinkleExclude(top, left, bottom, right);
  int16_t t = 1, l = 1, b = 23, r = 80, bg = 0, step = 89, speed = 1;
  TwinkleStart(t, l, b, r, bg, step, speed);
}

TEST(Twinkle, StartOffsetsAdvanceByStepModSevenAndWrapAfter18Passes) {
  Session s;
  StartField();
  EXPECT_TRUE(Twinkling().running);
  EXPECT_FALSE(Twinkling().fill);
  EXPECT_EQ(Twinkling().start_offset, 0);  // the 18 passes of the fill came round
  std::vector<int> offsets;
  for (int i = 0; i < 19; ++i) {
    Tick(s.machine());
    offsets.push_back(Twinkling().start_offset);
  }
  std::vector<int> expected;
  for (int i = 1; i <= 17; ++i) expected.push_back(5 * i);
  expected.push_back(0);
  expected.push_back(5);
  EXPECT_EQ(offsets, expected);
}

// Asked for a screen that holds still (steady text, reduced motion), the stars stay as the start
// drew them; asked again for motion, they twinkle on.
TEST(Twinkle, AScreenThatHoldsStillKeepsItsStars) {
  Session s;
  s.host.steady = true;
  StartField();
  const auto cells = [&] {
    std::vector<uint8_t> all;
    for (int i = 0; i < 4000; ++i) all.push_back(s.machine().Peek(0xB800, uint16_t(i)));
    return all;
  };
  const std::vector<uint8_t> drawn = cells();
  for (int i = 0; i < 40; ++i) Tick(s.machine());
  EXPECT_EQ(cells(), drawn);
  s.host.steady = false;
  for (int i = 0; i < 40; ++i) Tick(s.machine());
  EXPECT_NE(cells(), drawn);
  TwinkleStop();
}

TEST(Twinkle, TheBoxIsNeverWrittenAndTheEraseClearsTheField) {
  Session s;
  pc::Machine& m = s.machine();
  Mark(m);
  StartField();
  int stars = 0, black_stars = 0;
  std::set<int> colours;
  for (int row = 1; row <= 23; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const auto at = uint16_t(((row - 1) * 80 + col - 1) * 2);
      if (Marked(m, row, col)) continue;
      colours.insert(m.Peek(0xB800, uint16_t(at + 1)));
      if (m.Peek(0xB800, at) != ' ') {
        ++stars;
        black_stars += m.Peek(0xB800, uint16_t(at + 1)) == 0x00;
      }
    }
  }
  EXPECT_EQ(colours.size(), 16u);  // the colour counter runs through all sixteen
  EXPECT_GT(stars, 100);
  EXPECT_GT(black_stars, 0);  // every sixteenth is black on black
  for (int i = 0; i < 200; ++i) Tick(m);
  TwinkleStop();
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const bool box = row >= 10 && row <= 16 && col >= 20 && col <= 60;
      const auto at = uint16_t(((row - 1) * 80 + col - 1) * 2);
      if (box || row > 23) {
        ASSERT_TRUE(Marked(m, row, col)) << row << "," << col;
      } else {
        ASSERT_EQ(m.Peek(0xB800, at), ' ') << row << "," << col;
        ASSERT_EQ(m.Peek(0xB800, uint16_t(at + 1)), 0x07) << row << "," << col;
      }
    }
  }
}

TEST(Twinkle, StopIsIdempotentAndTheTickIsHandedOn) {
  Session s;
  pc::Machine& m = s.machine();
  int previous = 0;
  m.SetVector(0x1C, [&](pc::Regs&) { ++previous; });
  Mark(m);
  TwinkleStop();  // before any start: nothing
  Tick(m);
  EXPECT_EQ(previous, 1);
  EXPECT_TRUE(Marked(m, 1, 1) && Marked(m, 1, 2));
  StartField();
  for (int i = 0; i < 10; ++i) Tick(m);
  EXPECT_EQ(previous, 11);  // the field's handler hands every tick on
  TwinkleStop();
  Mark(m);
  TwinkleStop();  // the second time: nothing
  EXPECT_TRUE(Marked(m, 1, 1));
  Tick(m);
  EXPECT_EQ(previous, 12);  // the old handler is back on its own
  EXPECT_FALSE(Twinkling().running);
}

TEST(Twinkle, RunsOnAColourAdapterWithRetraceWaits) {
  Session s(pc::AdapterKind::Cga);
  pc::Machine& m = s.machine();
  Mark(m);
  StartField();
  for (int i = 0; i < 5; ++i) Tick(m);
  TwinkleStop();
  EXPECT_EQ(m.Peek(0xB800, 0), ' ');
  EXPECT_TRUE(Marked(m, 10, 20));
}

TEST(Twinkle, TheTitleBoxCellByCell) {
  Session s;
  console::ResetRuntime();
  TwinkleScreen("Tessivar");
  TwinkleStop();
  s.machine().Present();
  const host::Screen& t = s.host.screen();
  EXPECT_EQ(t.Text(10, 20, 41), "\xDA" + std::string(39, '\xC4') + "\xBF");
  EXPECT_EQ(t.Text(11, 20, 41),
            "\xB3" + std::string(15, ' ') + "Tessivar" + std::string(16, ' ') + "\xB3");
  EXPECT_EQ(t.Text(12, 20, 41),
            "\xB3    " + std::string("  Tessivar, Version 4.0.1 SW  ") + "     \xB3");
  for (int row = 13; row <= 15; ++row) {
    EXPECT_EQ(t.Char(row, 20), 0xB3);
    EXPECT_EQ(t.Char(row, 60), 0xB3);
  }
  EXPECT_EQ(t.Text(16, 20, 41), "\xC0" + std::string(39, '\xC4') + "\xD9");
  for (int row = 10; row <= 16; ++row) EXPECT_TRUE(t.AttrRun(row, 20, 41, 0x1E)) << row;
  EXPECT_FALSE(t.cursor_visible);
}

// A stand-in for the main program that notes when it was started.
struct HandOver {
  uint64_t at = 0;
  host::Screen screen;
};

TEST(Lumbrisk, TheWholeRunTimedToTheHandOver) {
  for (pc::AdapterKind kind : {pc::AdapterKind::Vga, pc::AdapterKind::Mono}) {
    Session s(kind);
    s.AddShippedFiles();
    s.dir.Write("korvane", "");
    ::chmod(s.dir.File("korvane").c_str(), 0755);
    s.host.WaitFor("Tessivar, Version").Snapshot("box");
    HandOver over;
    s.Register("korvane", [&] {
      over.at = s.host.NowMicros();
      pc::Pc().Present();
      over.screen = s.host.screen();
      return 7;
    });
    RunResult r = s.Run(LumbriskMain);
    ASSERT_TRUE(r.exited(7)) << r.message;
    ASSERT_EQ(s.host.exec_paths.size(), 1u);
    EXPECT_EQ(s.host.exec_paths[0], s.dir.File("korvane"));
    // The picture (4 s) or the notice (3 s), then 4 s of stars.
    const double hold = kind == pc::AdapterKind::Vga ? 4 : 3;
    EXPECT_NEAR(double(over.at) / 1e6, hold + 4, 0.25);
    EXPECT_EQ(s.host.pictures().size(), kind == pc::AdapterKind::Vga ? 1u : 0u);
    const host::Screen& h = over.screen;
    EXPECT_EQ(h.Text(19, 24, 30), " Please wait loading files... ");
    EXPECT_TRUE(h.AttrRun(19, 24, 30, 0x8F));  // blinking bright white on black
    EXPECT_TRUE(h.cursor_visible);
    EXPECT_EQ(h.Text(11, 36, 8), "Tessivar");
    EXPECT_EQ(h.Row(1), std::string(80, ' '));  // the stars are gone
    EXPECT_EQ(h.Row(23), std::string(80, ' '));
    EXPECT_TRUE(s.host.snapshot("box").Contains("\xDA\xC4\xC4"));
  }
}

TEST(Lumbrisk, HandsOverToKorvane) {
  Session s;
  s.AddShippedFiles();
  s.AddProgram("korvane", KorvaneMain);
  s.host.WaitFor("The flashing brackets").Stop();
  RunResult r = s.Run(LumbriskMain);
  EXPECT_EQ(r.kind, RunResult::Stopped) << r.message;
  EXPECT_TRUE(s.dir.Exists("Table1.chm"));
}

TEST(Lumbrisk, WithoutThePictureLibraryNothingButTheClearedScreen) {
  Session s;
  s.dir.Write("korvane", "");
  ::chmod(s.dir.File("korvane").c_str(), 0755);
  RunResult r = s.Run(LumbriskMain);
  ASSERT_TRUE(r.exited(0)) << r.message;
  EXPECT_TRUE(s.host.exec_paths.empty());
  s.machine().Present();
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(s.host.screen().Row(row), std::string(80, ' '));
}

TEST(Lumbrisk, AMainProgramThatCannotBeStarted) {
  struct Case {
    std::string file;
    mode_t mode;
    std::string message;
  };
  for (const Case& c :
       {Case{"", 0, "File not found"}, Case{"korvane", 0644, "Path/File access error"},
        Case{"KORVANE.EXE", 0755, ""}}) {
    Session s;
    s.AddShippedFiles();
    if (!c.file.empty()) {
      s.dir.Write(c.file, "");
      ::chmod(s.dir.File(c.file).c_str(), c.mode);
    }
    s.Register(c.file.empty() ? "none" : c.file, [] { return 5; });
    if (!c.message.empty()) s.host.WaitFor(c.message).Snapshot("failed").Key(0x1C0D);
    RunResult r = s.Run(LumbriskMain);
    if (c.message.empty()) {
      EXPECT_TRUE(r.exited(5)) << r.message;  // the DOS name itself, in any case
      continue;
    }
    ASSERT_TRUE(r.exited(1)) << c.message << r.message;
    const host::Screen& f = s.host.snapshot("failed");
    EXPECT_EQ(f.Text(21, 24, int(c.message.size())), c.message);
    EXPECT_EQ(f.Text(19, 24, 30), " Please wait loading files... ");
    EXPECT_EQ(f.Text(10, 20, 1), "\xDA");
    EXPECT_EQ(pc::PendingReport().find(c.message) != std::string::npos, true);
  }
}

// One whole session, from the title to the return to DOS, through every part of the
// program: the one valgrind runs.
TEST(FullSession, FromTheTitleToDos) {
  Session s;
  s.AddShippedFiles();
  s.AddProgram("korvane", KorvaneMain);
  host::HeadlessHost& h = s.host;
  ToMainMenu(h);
  h.Type("2").WaitFor("Find Data by:").Type("1").WaitFor("? ").Type("iron").Enter();
  h.WaitFor("ELECTRON").Esc().WaitFor("Find Data by:").Esc().WaitFor("Beep Sounds are");
  h.Type("1").WaitFor("Sequential Study").Type("1").WaitFor("Number of Elements").Type("1");
  h.WaitFor("[C]ontinue").Type("c").WaitFor("Helium").Type("r").WaitFor("Sequential Study");
  h.Type("3").WaitFor("Beep Sounds are").Type("3").WaitFor("Quiz Data by:").Type("3");
  h.WaitFor("Select the lowest").Type("1").Enter().WaitFor("Select highest").Type("10").Enter();
  h.WaitFor("The element name is:").Type("neon").Enter().Type("10").Enter();
  h.WaitFor("Press any key").Type("x").WaitFor("ELECTRON").Type("x").WaitFor("Another question");
  h.Type("n").WaitFor("Quiz Data by:").Type("4").WaitFor("Beep Sounds are").Type("4");
  h.Idle(1).Type("x").WaitFor("Beep Sounds are").Key(0x1910).WaitFor("PRAISE").Type("x");
  h.WaitFor("Beep Sounds are").F10().WaitFor("E X I T I N G").Type("y");
  RunResult r = s.Run(LumbriskMain);
  EXPECT_TRUE(r.exited(0)) << r.message;
  EXPECT_FALSE(s.dir.Exists("Table1.chm"));
}

// What a waiting screen looks like at a moment, with every tick due by then run: the text
// page and the BIOS tick count.
struct Moment {
  std::string text;
  uint32_t ticks = 0;
  uint64_t waits = 0;
};

// Runs `run` in a child process and brings its moment back through a pipe.
Moment InAProcessOfItsOwn(const std::function<Moment()>& run) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    const Moment m = run();
    std::string bytes = m.text;
    bytes.append(reinterpret_cast<const char*>(&m.ticks), sizeof m.ticks);
    bytes.append(reinterpret_cast<const char*>(&m.waits), sizeof m.waits);
    (void)!::write(fds[1], bytes.data(), bytes.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string bytes;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) bytes.append(buffer, size_t(n));
  ::close(fds[0]);
  ::waitpid(pid, nullptr, 0);
  Moment m;
  if (bytes.size() != 4000 + sizeof m.ticks + sizeof m.waits) return m;
  m.text = bytes.substr(0, 4000);
  std::memcpy(&m.ticks, bytes.data() + 4000, sizeof m.ticks);
  std::memcpy(&m.waits, bytes.data() + 4000 + sizeof m.ticks, sizeof m.waits);
  return m;
}

Moment Take(Session& s) {
  Moment m;
  pc::Pc().RunDueTicks();
  const uint8_t* page = pc::Pc().Linear(0xB8000);
  m.text.assign(reinterpret_cast<const char*>(page), 4000);
  m.ticks = pc::Pc().timer().TickCount();
  m.waits = s.host.waits();
  return m;
}

// A program waiting on a screen sleeps until something it shows can change: on the main
// menu, with its clock, about once a second.
TEST(Waiting, TheMainMenuWakesAboutOnceASecond) {
  Session s;
  s.AddShippedFiles();
  ToMainMenu(s.host);
  Moment from, to;
  s.host.Idle(1).Call([&] { from = Take(s); }).Idle(60).Call([&] { to = Take(s); }).Stop();
  RunResult r = s.Run(KorvaneMain);
  ASSERT_EQ(r.kind, RunResult::Stopped) << r.message;
  EXPECT_GE(to.waits - from.waits, 55u);
  EXPECT_LE(to.waits - from.waits, 66u);
  EXPECT_NEAR(double(to.ticks - from.ticks), 60 * 18.2065, 2);
}

// Ticks that come due while the program oversleeps run on waking, one by one, with the
// same results as on time: the clock of the main menu and LUMBRISK's star field.
TEST(Waiting, TicksCaughtUpLateGiveTheSameScreen) {
  struct Case {
    std::string what;
    std::function<int()> program;
    std::function<void(host::HeadlessHost&)> to_screen;  // then the waiting begins
    double seconds;
  };
  const std::vector<Case> cases = {
      {"main menu", KorvaneMain, [](host::HeadlessHost& h) { ToMainMenu(h); }, 20},
      {"star field", LumbriskMain, [](host::HeadlessHost& h) { h.WaitFor("Tessivar, Version"); },
       2.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Moment moments[2];
    for (int late = 0; late < 2; ++late) {
      // Each run in a process of its own, as the system's globals start fresh only there.
      moments[late] = InAProcessOfItsOwn([&] {
        Moment m;
        Session s;
        s.AddShippedFiles();
        c.to_screen(s.host);
        s.host.Call([&] { s.host.late_micros = late ? 700'000 : 0; })
            .Idle(c.seconds)
            .Call([&] { m = Take(s); })
            .Stop();
        s.Run(c.program);
        return m;
      });
    }
    EXPECT_EQ(moments[0].ticks, moments[1].ticks);
    EXPECT_EQ(moments[0].text, moments[1].text);
    EXPECT_LT(moments[1].waits, moments[0].waits);  // the late one woke less often
  }
}

}  // namespace
