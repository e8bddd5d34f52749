// The virtual PC: keyboard buffer, adapter probes, DOS files and errors, the clock tick.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/console.h"
#include "tests/support/session.h"

using testing_support::RunResult;
using testing_support::Session;

namespace {

TEST(KeyboardBuffer, SixteenWordRing) {
  Session s;
  pc::Machine& m = s.machine();
  pc::Keyboard& kb = m.keyboard();
  EXPECT_EQ(m.PeekWord(0x40, 0x1A), 0x1E);
  EXPECT_EQ(m.PeekWord(0x40, 0x1C), 0x1E);
  // The ring holds one word less than its 16, as the BIOS's does: the next key is dropped.
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(kb.Push(uint16_t(0x1E61 + i)));
  // A sixteenth key would bring the tail round to the head, and equal pointers mean an empty
  // buffer. One word is therefore left free, and Push returns false.
  EXPECT_FALSE(kb.Push(0x3062));
  EXPECT_EQ(kb.Count(), 15);
  EXPECT_EQ(m.PeekWord(0x40, 0x1E), 0x1E61);  // the first key sits at the buffer's start
  EXPECT_EQ(*kb.Pop(), 0x1E61);
  EXPECT_EQ(m.PeekWord(0x40, 0x1A), 0x20);
  EXPECT_TRUE(kb.Push(0x3062));  // the ring wraps round to 001Eh
  // Fifteen keys had moved the tail from 1Eh to 3Ch, the last of the sixteen words. This key is
  // stored there, and the tail goes back to 1Eh.
  EXPECT_EQ(m.PeekWord(0x40, 0x1C), 0x1E);
  // Emptying the type-ahead is setting head and tail to the buffer's start.
  m.PokeWord(0x40, 0x1A, 0x1E);
  m.PokeWord(0x40, 0x1C, 0x1E);
  // Fifteen words were still waiting, but with head and tail equal the buffer counts as empty,
  // whatever its cells hold.
  EXPECT_FALSE(kb.Pop().has_value());
}

// Tells whether there is memory at an address by writing a pattern and reading it back. The old
// word is put back in either case, so that the probe leaves the screen's contents as they were.
bool ProbeHolds(pc::Machine& m, uint16_t segment, uint16_t offset) {
  const uint16_t saved = m.PeekWord(segment, offset);
  m.PokeWord(segment, offset, 0x55AA);
  const bool holds = m.PeekWord(segment, offset) == 0x55AA;
  m.PokeWord(segment, offset, saved);
  return holds;
}

// Watches bit 7 of the monochrome status port for up to 16384 reads and returns at the first
// change. A Hercules card lets the bit change, while on the other adapters it stays put and the
// loop runs to its end.
bool Bit7Changes(pc::Machine& m) {
  const uint8_t first = m.In(0x3BA) & 0x80;
  for (int i = 0; i < 64 * 256; ++i) {
    if ((m.In(0x3BA) & 0x80) != first) return true;
  }
  return false;
}

struct AdapterCase {
  pc::AdapterKind kind;
  bool mono_memory, colour_memory, hercules_bit7, colour_equipment;
  // The low byte of the display controller's port: D4h for 3D4h on a colour display, B4h for 3B4h
  // on a monochrome one.
  uint8_t crt_port;
  bool ega, vga;
};

TEST(Adapters, ProbesAnswerLikeTheConfiguredMachine) {
  using K = pc::AdapterKind;
  const std::vector<AdapterCase> cases = {
      {K::Vga, false, true, false, true, 0xD4, true, true},
      {K::VgaMono, true, false, false, false, 0xB4, true, true},
      {K::Ega, false, true, false, true, 0xD4, true, false},
      {K::EgaMono, true, false, false, false, 0xB4, true, false},
      {K::Cga, false, true, false, true, 0xD4, false, false},
      {K::Mono, true, false, false, false, 0xB4, false, false},
      {K::Hercules, true, false, true, false, 0xB4, false, false},
      {K::CgaPlusMono, true, true, false, true, 0xD4, false, false},
      {K::EgaPlusMono, true, true, false, true, 0xD4, true, false},
      {K::VgaPlusMono, true, true, false, true, 0xD4, true, true},
  };
  for (const AdapterCase& c : cases) {
    Session s(c.kind);
    pc::Machine& m = s.machine();
    SCOPED_TRACE(std::string(pc::AdapterName(c.kind)));
    // Offset 0FA0h is 4000, that is 80 x 25 cells of two bytes, so the probe touches the first
    // word after the visible page.
    EXPECT_EQ(ProbeHolds(m, 0xB000, 0x0FA0), c.mono_memory);
    EXPECT_EQ(ProbeHolds(m, 0xB800, 0x0FA0), c.colour_memory);
    EXPECT_EQ(Bit7Changes(m), c.hercules_bit7);
    // Bits 4 and 5 of the equipment byte are both set for a monochrome display. Another value
    // there means a colour one.
    EXPECT_EQ((m.Peek(0x40, 0x10) & 0x30) != 0x30, c.colour_equipment);
    EXPECT_EQ(m.Peek(0x40, 0x63), c.crt_port);
    pc::Regs r;
    r.ax = 0x1200;
    r.bx = 0x0010;
    m.Interrupt(0x10, r);
    // Function 12h with BL = 10h asks for EGA information. A BIOS that knows the call puts an
    // answer in BL; one that does not leaves the 10h standing.
    EXPECT_EQ(r.bl() != 0x10, c.ega);
    r = pc::Regs{};
    r.ax = 0x1A00;
    m.Interrupt(0x10, r);
    // A VGA BIOS confirms function 1Ah by returning 1Ah in AL, so the number coming back is the
    // sign of a VGA.
    EXPECT_EQ(r.al() == 0x1A, c.vga);
    r = pc::Regs{};
    r.ax = 0x0F00;
    m.Interrupt(0x10, r);
    // Function 0Fh returns the video mode in AL and the columns in AH: mode 3 is colour text, mode
    // 7 monochrome text, both 80 wide. With two adapters fitted, the colour one is active.
    EXPECT_EQ(r.al(), c.colour_equipment ? 3 : 7);
    EXPECT_EQ(r.ah(), 80);
  }
  EXPECT_EQ(pc::ParseAdapter("vga+mono"), pc::AdapterKind::VgaPlusMono);
  // No name at all selects the VGA, while an unknown name gives no value, so a caller can tell a
  // default from a mistake.
  EXPECT_EQ(pc::ParseAdapter(""), pc::AdapterKind::Vga);
  EXPECT_FALSE(pc::ParseAdapter("svga").has_value());
}

TEST(Adapters, RetraceStatusKeepsChanging) {
  Session s(pc::AdapterKind::Cga);
  pc::Machine& m = s.machine();
  int ones = 0;
  for (int i = 0; i < 10; ++i) ones += m.In(0x3DA) & 1;
  // Bit 0 is set in half of ten reads. A program that waits for the bit to change, in either
  // direction, therefore gets out of its loop.
  EXPECT_EQ(ones, 5);
}

// A program that polls a status port for long (a retrace wait, the adapter probe) gets the
// clock's ticks that fall due meanwhile, within a few dozen reads.
TEST(Clock, PollingAStatusPortRunsTheTicksThatFallDue) {
  Session s;
  pc::Machine& m = s.machine();
  int ticks = 0;
  m.SetVector(0x1C, [&](pc::Regs&) { ++ticks; });
  // This is the host's own wait, not the machine's, so time moves on while the ticks of that
  // second are still due when the polling starts.
  s.host.WaitUntil(s.host.NowMicros() + 1'000'000, host::WaitReason::Clock);  // a second on
  int reads = 0;
  for (; ticks == 0 && reads < 1000; ++reads) m.In(0x3DA);
  // The loop ends as soon as the count is no longer 0, so the whole backlog of 18 ticks was run
  // within a single read.
  EXPECT_EQ(ticks, 18);  // 1 s at 18.2 Hz
  EXPECT_LE(reads, 100);
}

TEST(DosFiles, ErrorsComeFromRealFailures) {
  Session s;
  pc::Dos& dos = s.machine().dos();
  uint16_t h = 0;
  EXPECT_EQ(dos.Open("missing.dat", 0, h), pc::doserr::kFileNotFound);
  // A failed open sets the handle to FFFFh, so an old value cannot be taken for an open file.
  EXPECT_EQ(h, 0xFFFF);
  // A missing folder and a missing file are told apart: path not found here, file not found above.
  EXPECT_EQ(dos.Open("sub/file.dat", 0, h), pc::doserr::kPathNotFound);
  EXPECT_EQ(dos.Close(17), pc::doserr::kInvalidHandle);
  uint16_t done = 0;
  char buffer[4];
  EXPECT_EQ(dos.Read(99, buffer, 4, done), pc::doserr::kInvalidHandle);
  EXPECT_EQ(dos.Delete("missing.dat"), pc::doserr::kFileNotFound);
  // A folder where a file is asked for: access denied.
  ASSERT_EQ(::mkdir(s.dir.File("FOLDER").c_str(), 0755), 0);
  EXPECT_EQ(dos.Create("folder", 0, h), pc::doserr::kAccessDenied);
  EXPECT_EQ(dos.Open("folder", 2, h), pc::doserr::kAccessDenied);
  // No file "x" exists, yet the answer is about the access mode: the mode is checked before the
  // name is looked up.
  EXPECT_EQ(dos.Open("x", 7, h), pc::doserr::kInvalidAccess);
  // A pipe with no writer would block an open for ever: it is no file to DOS, at once.
  ASSERT_EQ(::mkfifo(s.dir.File("PIPE.DAT").c_str(), 0644), 0);
  for (uint8_t mode : {0, 1, 2})
    EXPECT_EQ(dos.Open("pipe.dat", mode, h), pc::doserr::kFileNotFound);
  EXPECT_EQ(dos.Create("pipe.dat", 0, h), pc::doserr::kAccessDenied);
}

TEST(DosFiles, ReadOnlyDirectoryDeniesCreate) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write into a read-only folder";
  Session s;
  // Without write permission on the folder the host refuses the new file, and DOS has to turn that
  // refusal into its own access denied.
  ASSERT_EQ(::chmod(s.dir.path().c_str(), 0555), 0);
  uint16_t h = 0;
  EXPECT_EQ(s.machine().dos().Create("new.dat", 0, h), pc::doserr::kAccessDenied);
  ::chmod(s.dir.path().c_str(), 0755);
}

TEST(DosFiles, NamesMatchWithoutRegardToCase) {
  Session s;
  pc::Dos& dos = s.machine().dos();
  uint16_t h = 0, done = 0;
  ASSERT_EQ(dos.Create("Table1.chm", 0, h), 0);
  ASSERT_EQ(dos.Write(h, "abc", 3, done), 0);
  EXPECT_EQ(done, 3);
  ASSERT_EQ(dos.Close(h), 0);
  EXPECT_TRUE(s.dir.Exists("Table1.chm"));
  ASSERT_EQ(dos.Open("TABLE1.CHM", 0, h), 0);
  char buffer[8] = {};
  ASSERT_EQ(dos.Read(h, buffer, 8, done), 0);
  // Eight bytes were asked for and three were there. To DOS that is a success, so the count is
  // what tells the caller where the file ends.
  EXPECT_EQ(done, 3);
  EXPECT_EQ(std::string(buffer, 3), "abc");
  ASSERT_EQ(dos.Close(h), 0);
  // Creating under another spelling empties the same file rather than making a second.
  ASSERT_EQ(dos.Create("table1.CHM", 0, h), 0);
  dos.Close(h);
  EXPECT_EQ(s.dir.Read("Table1.chm"), "");
  EXPECT_EQ(dos.Delete("table1.chm"), 0);
  EXPECT_FALSE(s.dir.Exists("Table1.chm"));
}

TEST(DosFiles, SeekStampAndTruncate) {
  Session s;
  pc::Dos& dos = s.machine().dos();
  uint16_t h = 0, done = 0;
  ASSERT_EQ(dos.Create("f.dat", 0, h), 0);
  dos.Write(h, "0123456789", 10, done);
  uint32_t pos = 0;
  // The second argument is where the seek counts from: 2 is the end of the file and 0 its start.
  // Offset 0 from the end therefore returns the size, 10.
  ASSERT_EQ(dos.Seek(h, 2, 0, pos), 0);
  EXPECT_EQ(pos, 10u);
  ASSERT_EQ(dos.Seek(h, 0, 4, pos), 0);
  dos.Write(h, "", 0, done);  // a write of nothing ends the file here
  // 23 March 2004, 13:45:58 (seconds are kept in steps of two).
  const uint16_t time = 13 << 11 | 45 << 5 | 29, date = (2004 - 1980) << 9 | 3 << 5 | 23;
  ASSERT_EQ(dos.SetStamp(h, time, date), 0);
  uint16_t t2 = 0, d2 = 0;
  ASSERT_EQ(dos.GetStamp(h, t2, d2), 0);
  EXPECT_EQ(t2, time);
  EXPECT_EQ(d2, date);
  dos.Close(h);
  // The empty write at position 4 cut the file there, so "456789" is gone.
  EXPECT_EQ(s.dir.Read("f.dat"), "0123");
}

TEST(DosFiles, CriticalErrorsGoThroughVector24h) {
  Session s;
  pc::Machine& m = s.machine();
  pc::Dos& dos = m.dos();
  uint16_t h = 0;
  std::vector<int> codes;
  m.SetVector(0x24, [&](pc::Regs& r) {
    codes.push_back(r.di & 0xFF);
    // The code has been stored before the answer is chosen, so the size is 1 at the first call,
    // which answers retry, and 2 at the second, which answers fail.
    r.set_al(codes.size() < 2 ? pc::critical::kRetry : pc::critical::kFail);
  });
  // With a count of -1 the error keeps coming back, so the retry meets it again. The count of 0
  // further down takes it away, and the same create then succeeds.
  dos.InjectCriticalError(pc::critical::kNotReady, -1);
  EXPECT_EQ(dos.Create("a.dat", 0, h), pc::doserr::kFailOnInt24);
  EXPECT_EQ(codes, (std::vector<int>{2, 2}));  // retried once, then failed
  // The extended error is the critical error's code plus 19: 2 for a drive that is not ready
  // becomes 21.
  EXPECT_EQ(dos.ExtendedError(), 21);          // drive not ready
  dos.InjectCriticalError(0, 0);
  EXPECT_EQ(dos.Create("a.dat", 0, h), 0);
}

TEST(Clock, TicksRunAt18Point2HzAndVector1ChCanHandOn) {
  Session s;
  pc::Machine& m = s.machine();
  int mine = 0, previous = 0;
  m.SetVector(0x1C, [&](pc::Regs&) { ++previous; });
  pc::InterruptHandler saved = m.GetVector(0x1C);
  // The old handler is captured by value, because the new one calls it at later ticks. The order
  // matters too: it has to be fetched before the vector is replaced, or the handler would call
  // itself.
  m.SetVector(0x1C, [&, saved](pc::Regs& r) {
    ++mine;
    saved(r);
  });
  const uint32_t start = m.timer().TickCount();
  m.WaitUntil(m.host().NowMicros() + 10'000'000, host::WaitReason::Clock);
  EXPECT_EQ(mine, 182);  // 10 s at 1193182 / 65536 Hz
  EXPECT_EQ(previous, 182);
  EXPECT_EQ(m.timer().TickCount() - start, 182u);
}

TEST(Clock, TimeOfDayAndDateRollOverAtMidnight) {
  Session s(pc::AdapterKind::Vga, host::WallTime{1999, 12, 31, 23, 59, 59, 50});
  pc::Machine& m = s.machine();
  int h, mi, sec, hu, y, mo, d, wd;
  m.dos().GetTime(h, mi, sec, hu);
  // Hours, minutes and seconds are packed into one decimal number, so 23:59:59 reads as 235959.
  // The date below is packed in the same way.
  EXPECT_EQ(h * 10000 + mi * 100 + sec, 235959);
  // One second from 23:59:59.50 ends half a second into the new day, where day, month and year
  // must all have moved on together.
  m.WaitUntil(m.host().NowMicros() + 1'000'000, host::WaitReason::Clock);
  m.dos().GetTime(h, mi, sec, hu);
  EXPECT_EQ(h * 10000 + mi * 100 + sec, 0);
  m.dos().GetDate(y, mo, d, wd);
  EXPECT_EQ(y * 10000 + mo * 100 + d, 20000101);
  EXPECT_EQ(wd, 6);  // a Saturday
  EXPECT_EQ(console::DateText(), "01-01-2000");
}

// A clock-tick handler writes row 25 straight into video memory while the program writes and
// scrolls rows 1 to 24: neither disturbs the other.
TEST(Clock, TickHandlerOwnsRow25WhileTheProgramScrolls) {
  Session s;
  RunResult r = s.Run([&] {
    pc::Machine& m = pc::Pc();
    int ticks = 0;
    // WriteCell counts rows from 0, so its row 24 is the screen's row 25. The handler does not go
    // through the console, whose cursor and scrolling belong to the program.
    m.SetVector(0x1C, [&](pc::Regs&) {
      const std::string text = "tick " + std::to_string(++ticks);
      for (size_t i = 0; i < text.size(); ++i)
        m.video().WriteCell(24, int(i), uint8_t(text[i]), 0x0A);
    });
    console::ClearScreen();
    for (int line = 1; line <= 60; ++line) {
      console::PrintLine("line " + std::to_string(line));
      const float until = console::Timer() + 0.1f;
      // The body can be empty because the calls of Timer() let time go on, and the ticks run while
      // the loop waits.
      while (console::Timer() < until) {
      }
    }
    // The number of ticks leaves as the exit code, which lets the checks below work out the last
    // text the handler wrote.
    return ticks;
  });
  ASSERT_EQ(r.kind, RunResult::Exited) << r.message;
  s.machine().Present();
  const host::Screen& screen = s.host.screen();
  EXPECT_EQ(screen.Text(25, 1, 5 + std::to_string(r.exit_code).size()),
            "tick " + std::to_string(r.exit_code));
  EXPECT_EQ(screen.Attr(25, 1), 0x0A);
  // PrintLine ends its line, so after the sixtieth the cursor waits on an empty row 24. Rows 1 to
  // 23 hold the last 23 lines, 38 to 60.
  EXPECT_EQ(screen.Text(23, 1, 7), "line 60");
  EXPECT_EQ(screen.Text(1, 1, 7), "line 38");
  // A tenth of a second is 1.8 ticks, so a wait that ends on a tick takes two of them, and sixty
  // lines make at least 120.
  EXPECT_GE(r.exit_code, 60 * 2);
}

}  // namespace
