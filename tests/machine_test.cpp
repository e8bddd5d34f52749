// The machine helpers and the screen frame: file routines and their error channels, the
// date stamp texts, the banner, the screen clock, Delay, the prompts and tones.
#include <gtest/gtest.h>

#include "console/console.h"
#include "korvane/screen_frame.h"
#include "routines/big_text.h"
#include "routines/block_files.h"
#include "routines/delay.h"
#include "routines/handle_files.h"
#include "routines/keyboard.h"
#include "tests/support/korvane_session.h"

using namespace testing_support;

namespace {

// The 52 is the routine's own refusal, made before DOS is asked. That is why closing handle 3
// directly through DOS still succeeds afterwards.
TEST(HandleRoutines, CloseOfAStandardHandleIsRefused) {
  Session s;
  int16_t handle = 3;
  FileClose(handle);
  EXPECT_EQ(FileErrorCode, 52);
  EXPECT_EQ(FileError(), -1);
  // DOS still has the handle: it closes, where the routine would not.
  EXPECT_EQ(s.machine().dos().Close(3), 0);
}

// FileRead takes the number of bytes to read from the length of the string it is given. From
// offset 4 of a 6-byte file a 6-character buffer can get only two bytes, which are delivered even
// though the call reports 62.
TEST(HandleRoutines, ReadAtTheEndFillsPartOfTheBuffer) {
  Session s;
  s.dir.Write("data.bin", "abcdef");
  int16_t handle = -1;
  FileOpen("data.bin", handle);
  ASSERT_EQ(FileError(), 0);
  int32_t position = 4;
  FileSeek(handle, position);
  std::string buffer = "123456";
  FileRead(handle, buffer);
  EXPECT_EQ(buffer, "ef3456");  // the unread tail keeps its old characters
  EXPECT_EQ(FileErrorCode, 62);
  EXPECT_EQ(FileError(), -1);
  EXPECT_EQ(FileSize(handle), 6);
  // A string of length zero asks for no bytes, and that is an error of its own, 83, not a
  // successful read of nothing.
  std::string empty;
  FileRead(handle, empty);
  EXPECT_EQ(FileErrorCode, 83);
  // A call that succeeds clears what the last failure left: FileError goes from -1 back to 0.
  FileClose(handle);
  EXPECT_EQ(FileError(), 0);
}

TEST(HandleRoutines, ErrorNumbersAndTheirOwnCriticalErrorHandler) {
  Session s;
  pc::Machine& m = s.machine();
  int16_t handle = 0;
  FileOpen("missing.dat", handle);
  EXPECT_EQ(handle, -1);
  EXPECT_EQ(FileErrorCode, 53);
  // A name of 65 characters and an empty one both give 64, while a well-formed name with no file
  // behind it gives 53.
  FileOpen(std::string(65, 'x'), handle);
  EXPECT_EQ(FileErrorCode, 64);
  FileOpen("", handle);
  EXPECT_EQ(FileErrorCode, 64);

  s.dir.Write("data.bin", std::string(100, 'z'));
  FileOpen("data.bin", handle);
  ASSERT_EQ(FileError(), 0);
  int before = 0;
  // This handler stands for the one a program has in place before it calls the routines. It only
  // counts and answers Fail, so the count shows whether a routine let a critical error through to
  // it.
  m.SetVector(0x24, [&](pc::Regs& r) {
    ++before;
    r.set_al(pc::critical::kFail);
  });
  // The disk taken out during the read: 71, at once; the program's own handler is not asked
  // and is back in place afterwards.
  m.dos().InjectCriticalError(pc::critical::kNotReady, 1);
  // The dots make any write into the buffer visible: a failed read must leave all ten as they are.
  std::string buffer(10, '.');
  FileRead(handle, buffer);
  EXPECT_EQ(FileErrorCode, 71);
  EXPECT_EQ(buffer, std::string(10, '.'));
  EXPECT_EQ(before, 0);
  m.dos().InjectCriticalError(pc::critical::kWriteProtect, 1);
  FileWrite(handle, "x");
  EXPECT_EQ(FileErrorCode, 70);
  // The extra argument gives a DOS error beside the critical one, and the result follows it: a
  // general failure with a sharing violation comes out as 86.
  m.dos().InjectCriticalError(pc::critical::kGeneralFailure, 1, pc::doserr::kSharingViolation);
  FileWrite(handle, "x");
  EXPECT_EQ(FileErrorCode, 86);
  // Raising the interrupt by hand must bring the count to exactly 1. This covers the two failed
  // writes as well, since either of them reaching the handler would have made it higher.
  pc::Regs r;
  m.Interrupt(0x24, r);
  EXPECT_EQ(before, 1);
  FileClose(handle);
}

// The key is used over again when the data is longer: with "ab", characters 0 and 2 both meet 'a'
// and character 1 meets 'b'. The same key applied twice cancels out.
TEST(HandleRoutines, XorStringTwiceRestoresAndRestartsTheKey) {
  std::string data = "Hello, world";
  XorString(data, "ab");
  EXPECT_EQ(data[0], char('H' ^ 'a'));
  EXPECT_EQ(data[1], char('e' ^ 'b'));
  EXPECT_EQ(data[2], char('l' ^ 'a'));
  XorString(data, "ab");
  EXPECT_EQ(data, "Hello, world");
  std::string empty;
  XorString(empty, "ab");
  // With an empty key there is nothing to combine, so the data must come through unchanged.
  XorString(data, "");
  EXPECT_EQ(data, "Hello, world");
}

TEST(BlockRoutines, ReadAtTheEndAndErrorValues) {
  Session s;
  s.dir.Write("source.bin", "12345");
  // The first argument of FileOpenClose picks the operation, 0 to open and 1 to create. These
  // block routines report through their last argument, not through FileErrorCode.
  int16_t open = 0, create = 1, access = 0, attribute = 0, handle = -1, error = 0;
  // The caller ends the name with the zero byte that DOS expects.
  FileOpenClose(open, std::string("source.bin") + '\0', access, attribute, handle, error);
  ASSERT_EQ(error, 0);
  uint8_t buffer[16];
  int16_t read = 0;
  int32_t position = 0;
  // The count goes both ways: 16 is what is asked for, 5 is what was read. It has to be set again
  // before the next call, or that call would ask for only 5.
  uint16_t count = 16;
  FileBlock(handle, read, position, buffer, count, error);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(error, 0);
  count = 16;
  FileBlock(handle, read, position, buffer, count, error);
  EXPECT_EQ(count, 0);  // at the end: nothing, and no error
  EXPECT_EQ(error, 0);
  int16_t bad = 5;
  FileBlock(handle, bad, position, buffer, count, error);
  EXPECT_EQ(error, 3);
  // An empty name is not an error here, and the call also replaces the 3 left in the variable by
  // the one before.
  FileOpenClose(open, "", access, attribute, handle, error);
  EXPECT_EQ(error, 0);
  // An error from DOS comes back with 256 added, so file not found, 2, is seen as 258 and cannot
  // be mistaken for the routine's own small numbers.
  FileOpenClose(open, std::string("missing") + '\0', access, attribute, handle, error);
  EXPECT_EQ(error, 256 + 2);
  int16_t four = 4;
  FileOpenClose(four, std::string("x") + '\0', access, attribute, handle, error);
  EXPECT_EQ(error, 1);
  s.machine().dos().InjectCriticalError(pc::critical::kWriteProtect, 1);
  FileOpenClose(create, std::string("new.bin") + '\0', access, attribute, handle, error);
  EXPECT_EQ(error, 255);  // critical error code 0
}

TEST(BlockRoutines, DateTimeTextForms) {
  Session s;
  s.dir.Write("f.dat", "x");
  int16_t open = 0, access = 2, attribute = 0, handle = -1, error = 0, get = 1, set = 2;
  FileOpenClose(open, std::string("f.dat") + '\0', access, attribute, handle, error);
  ASSERT_EQ(error, 0);
  struct Case {
    std::string time, date, time_back, date_back;
  };
  // The year is counted from 1900 and its tens are written as one character, '0' plus the tens.
  // 2004 is 104, so ten tens give ':' and the text is ":4"; 2026 is 126, so twelve tens give '<'
  // and "<6". DOS stores seconds in units of two, so 59 is kept as 29 and read back as 58.
  const std::vector<Case> cases = {
      {"13:45:58", "03/23/:4", "13:45:58", "03/23/:4"},  // 2004: the year's tens past "9"
      {"08:09:07", "12/31/99", "08:09:06", "12/31/99"},  // odd seconds come back one lower
      {"23:59:59", "01/01/<6", "23:59:58", "01/01/<6"},  // 2026
      {"00:00:00", "01/01/80", "00:00:00", "01/01/80"},
  };
  for (const Case& c : cases) {
    std::string time = c.time, date = c.date;
    FileDateTime(handle, set, time, date, error);
    ASSERT_EQ(error, 0);
    // Dashes stand where the set texts had colons and slashes, so a separator that was overwritten
    // would show.
    std::string t = "..-..-..", d = "..-..-..";
    FileDateTime(handle, get, t, d, error);
    EXPECT_EQ(error, 0);
    // Only positions 1-2, 4-5 and 7-8 are written; the separators stay the caller's.
    EXPECT_EQ(t, c.time_back.substr(0, 2) + "-" + c.time_back.substr(3, 2) + "-" +
                     c.time_back.substr(6, 2));
    EXPECT_EQ(d, c.date_back.substr(0, 2) + "-" + c.date_back.substr(3, 2) + "-" +
                     c.date_back.substr(6, 2));
  }
  // Five characters have no positions 7 and 8 for the seconds, so the call is refused with 2.
  std::string shorter = "00:00", date = "00/00/00";
  FileDateTime(handle, get, shorter, date, error);
  EXPECT_EQ(error, 2);
  int16_t three = 3;
  FileDateTime(handle, three, date, date, error);
  EXPECT_EQ(error, 1);
}

TEST(BigText, TheNameFromColumn1AndTheReturnedColumn) {
  Session s;
  int16_t page = 0, row = 5, col = 1, attr = 0x70;
  BigText(page, row, col, attr, "   Tessivar ");
  // Three blank glyphs of 3 columns, then T from column 10; nine glyphs of 4 columns (i of 2).
  EXPECT_EQ(col, 9 + 4 + 4 + 4 + 4 + 2 + 4 + 4 + 4 + 3);
  pc::Video& v = s.machine().video();
  s.machine().Present();
  const host::Screen& screen = s.host.screen();
  (void)v;
  EXPECT_EQ(screen.Text(5, 10, 4), "\xCD\xCB\xCD ");
  // The columns follow from the widths: T starts at 10 and takes 4, so e is at 14, and e and two s
  // of 4 each put the i at 26.
  EXPECT_EQ(screen.Text(7, 14, 4), "\xCC\xCD\xBC ");  // e, row 3
  EXPECT_EQ(screen.Text(5, 26, 2), "\xF8 ");          // the dot of the i
  EXPECT_EQ(screen.Attr(5, 10), 0x70);
  EXPECT_EQ(console::CursorRow(), 1);  // the cursor is not moved
  // Every glyph of the font is there, in the stored format.
  for (int c = 0x20; c <= 0x7A; ++c) {
    const uint8_t* glyph = BigFontGlyph(uint8_t(c));
    // The six characters between 'Z' and 'a' have no glyph, so a caller must test for null before
    // reading the width.
    if (c > 0x5A && c < 0x61) {
      EXPECT_EQ(glyph, nullptr);
      continue;
    }
    ASSERT_NE(glyph, nullptr) << c;
    const int width = glyph[25];
    EXPECT_LE(width, 4) << char(c);
    const bool wide = c == '*' || c == '/' || c == 'M' || c == 'V' || c == 'W';
    EXPECT_EQ(width == 4, wide) << char(c);
  }
  EXPECT_EQ(BigFontGlyph('&')[25], 0);
  // The stored width is one less than the columns a blank moves on: 2 here, 3 in the sum above.
  EXPECT_EQ(BigFontGlyph(' ')[25], 2);
  // A glyph past column 77 wraps the banner to five rows further down.
  col = 76;
  row = 10;
  BigText(page, row, col, attr, "AB");
  EXPECT_EQ(col, 4);  // A from 76 (to 79) wraps; B from 1 ends in column 4
}

TEST(BigText, TextAttribute) {
  int16_t result = 0, fg = 31, bg = 0;
  TextAttribute(result, fg, bg);
  EXPECT_EQ(result, 0x8F);  // blinking: 16 off the foreground, 8 on the background
  // Without blinking the attribute is the background times 16 plus the foreground: 7 * 16 + 0 is
  // 0x70.
  fg = 0;
  bg = 7;
  TextAttribute(result, fg, bg);
  EXPECT_EQ(result, 0x70);
}

// The text screen and the clock's display kind are found once per run, so each adapter
// runs as a test of its own.
class OnAdapter : public ::testing::TestWithParam<pc::AdapterKind> {};

INSTANTIATE_TEST_SUITE_P(Adapters, OnAdapter,
                         ::testing::Values(pc::AdapterKind::Vga, pc::AdapterKind::Cga,
                                           pc::AdapterKind::Mono, pc::AdapterKind::Hercules),
                         [](const auto& info) {
                           std::string name(pc::AdapterName(info.param));
                           name[0] = char(std::toupper(name[0]));
                           return name;
                         });

// Colour displays keep their text at segment B800h and monochrome ones at B000h, so the tests
// below must look where the adapter under test really shows it.
uint16_t TextSegment(pc::AdapterKind kind) {
  return pc::TraitsOf(kind).colour_display ? 0xB800 : 0xB000;
}

TEST_P(OnAdapter, TitleBannerInTheAdaptersTextMemory) {
  Session s(GetParam());
  TitleBanner();
  // Each row is 160 bytes, a character and an attribute for each of 80 cells. Row 5, column 10 is
  // therefore 4 * 160 + 9 * 2 = 658, with its attribute one byte further on.
  EXPECT_EQ(s.machine().Peek(TextSegment(GetParam()), uint16_t(4 * 160 + 9 * 2)), 0xCD);
  EXPECT_EQ(s.machine().Peek(TextSegment(GetParam()), uint16_t(4 * 160 + 9 * 2 + 1)), 0x0F);
}

// The clock's tick step: 11 characters in 10/0 on row 25, one second every 18 ticks.
struct ClockCase {
  int hours, minutes, seconds;
  std::string first, after_18_ticks;
};

// The face starts one second ahead of the DOS time: 09:05:06 is first shown as 09:05:07 and
// becomes 09:05:08 after 18 ticks. The other rows pin the turns at noon and midnight, where hour 0
// and hour 12 are both written 12.
TEST_P(OnAdapter, ScreenClockTwelveHourFaceAndOneStepEvery18Ticks) {
  const std::vector<ClockCase> cases = {
      {23, 59, 58, "11:59:59 pm", "12:00:00 am"},
      {11, 59, 58, "11:59:59 am", "12:00:00 pm"},
      {9, 5, 6, "09:05:07 am", "09:05:08 am"},
      {0, 0, 0, "12:00:01 am", "12:00:02 am"},
  };
  for (const ClockCase& c : cases) {
    Session s(GetParam());
    pc::Machine& m = s.machine();
    m.timer().SetTimeOfDay(c.hours, c.minutes, c.seconds, 0);
    ScreenClock(25, 3, 10, 1);
    const uint16_t segment = TextSegment(GetParam());
    auto shown = [&] {
      std::string text;
      for (int i = 0; i < 11; ++i) text += char(m.Peek(segment, uint16_t(24 * 160 + 4 + 2 * i)));
      return text;
    };
    EXPECT_EQ(shown(), c.first);
    EXPECT_EQ(m.Peek(segment, uint16_t(24 * 160 + 5)), 0x0A);
    for (int tick = 1; tick <= 18; ++tick) {
      m.WaitUntil(m.timer().NextTickAt(), host::WaitReason::Clock);
      // Seeing the old text at tick 17 fixes the change to the 18th tick, not merely somewhere
      // before it.
      if (tick == 17) {
        EXPECT_EQ(shown(), c.first);
      }
    }
    EXPECT_EQ(shown(), c.after_18_ticks);
    ScreenClock(25, 3, 10, 0);
    // Forty ticks would be two more steps of 18, so a clock still running could not pass for a
    // stopped one.
    for (int tick = 0; tick < 40; ++tick)
      m.WaitUntil(m.timer().NextTickAt(), host::WaitReason::Clock);
    EXPECT_EQ(shown(), c.after_18_ticks);  // stopped: the last time stays
  }
}

// Starting must save the earlier handler only once. If the second start saved the clock's own
// handler as the earlier one, stopping would put the clock back instead of the test's counter.
TEST(ScreenClock, StartingTwiceInstallsOnceAndStoppingTwiceDoesNothing) {
  Session s;
  pc::Machine& m = s.machine();
  int previous = 0;
  m.SetVector(0x1C, [&](pc::Regs&) { ++previous; });
  ScreenClock(25, 3, 10, 1);
  m.timer().SetTimeOfDay(15, 0, 0, 0);
  ScreenClock(25, 3, 10, 1);  // the time is set again from DOS
  EXPECT_EQ(m.Peek(0xB800, 24 * 160 + 4), '0');
  EXPECT_EQ(m.Peek(0xB800, 24 * 160 + 6), '3');
  for (int tick = 0; tick < 5; ++tick) m.WaitUntil(m.timer().NextTickAt(), host::WaitReason::Clock);
  EXPECT_EQ(previous, 0);  // the clock does not hand the tick on
  ScreenClock(25, 3, 10, 0);
  // Neither a second stop nor the unknown value 7 may disturb the vector that the first stop
  // restored.
  ScreenClock(25, 3, 10, 0);
  ScreenClock(25, 3, 10, 7);
  m.WaitUntil(m.timer().NextTickAt(), host::WaitReason::Clock);
  EXPECT_EQ(previous, 1);  // the first one's own handler is back
}

TEST(Delay, AcrossMidnight) {
  // Half a second before midnight, a delay of one second ends at 00:00:00.50, where the time of
  // day has dropped back to zero. The 0.06 allowed is a little more than one timer tick of about
  // 0.055 seconds.
  Session s(pc::AdapterKind::Vga, host::WallTime{1994, 3, 15, 23, 59, 59, 50});
  const uint64_t start = s.host.NowMicros();
  Delay(1);
  const double waited = double(s.host.NowMicros() - start) / 1e6;
  EXPECT_NEAR(waited, 1.0, 0.06);
  int h, mi, sec, hu;
  s.machine().dos().GetTime(h, mi, sec, hu);
  EXPECT_EQ(h * 3600 + mi * 60 + sec, 0);
  EXPECT_NEAR(hu, 50, 6);
}

// The column is (80 - length) / 2 with the fraction dropped: 21 characters give 29.5 and so 29. A
// text of 80 gives 0, which lies left of column 1, the first on the screen.
TEST(ScreenFrame, CentreColumnAndPrompts) {
  EXPECT_EQ(CentreColumn("Tessivar"), 36);
  EXPECT_EQ(CentreColumn(std::string(21, 'x')), 29);
  EXPECT_EQ(CentreColumn(std::string(31, 'x')), 24);
  EXPECT_EQ(CentreColumn(std::string(78, 'x')), 1);
  EXPECT_EQ(CentreColumn(std::string(80, 'x')), 0);
  EXPECT_EQ(ToInt(2.5f), 2);  // halves to even
  EXPECT_EQ(ToInt(3.5f), 4);
  Session s;
  console::Color(0, 15);
  EnterOrSelectionPrompt();
  s.machine().Present();
  const host::Screen& screen = s.host.screen();
  EXPECT_EQ(screen.Text(20, 29, 23), " Press [ENTER] to exit ");
  EXPECT_EQ(screen.Text(21, 39, 2), "OR");
  EXPECT_EQ(screen.Text(22, 29, 25), " Make your selection.... ");
}

TEST(ScreenFrame, DataEntryErrorTonesAndTheirAbsenceWhenOff) {
  for (const std::string setting : {"ON", "OFF"}) {
    Session s;
    BeepSetting = setting;
    // This key must not answer the prompt; the one queued next does. If the first were not emptied
    // away, it would end the wait and the second would be left in the buffer, which the count of 0
    // at the end rules out.
    s.host.TypeAhead({0x1E61});  // a key typed ahead is emptied away
    s.host.Key(0x1E62);
    RunResult r = s.Run([] {
      console::Color(0, 15);
      DataEntryError();
      return 0;
    });
    ASSERT_TRUE(r.exited(0)) << r.message;
    s.machine().Present();
    const host::Screen& screen = s.host.screen();
    EXPECT_EQ(screen.Text(12, 19, 42), "Data entry error!!!  Please re-enter data.");
    EXPECT_EQ(screen.Text(23, 26, 30), " Press any key to continue... ");
    EXPECT_EQ(screen.Text(24, 68, 13), "[F10] to QUIT");
    EXPECT_FALSE(screen.cursor_visible);
    // Each pair is a frequency and a length; the three-tone figure sounds twice. With the setting
    // OFF only the sound goes, while the texts and the wait for a key stay the same.
    const std::vector<std::pair<double, double>> alarm = {{1000, 3}, {1500, 1}, {1000, 3},
                                                          {1000, 3}, {1500, 1}, {1000, 3}};
    const std::vector<std::pair<double, double>> none;
    EXPECT_EQ(TonesFrom(s.host, 0), setting == "ON" ? alarm : none);
    EXPECT_EQ(s.machine().keyboard().Count(), 0);
  }
}

// The BIOS keeps the head and tail of its key buffer at 40:1A and 40:1C, and the buffer is empty
// when they are equal. Two keys of two bytes each move the tail from 1Eh to 22h; flushing puts
// both pointers back to the start, 1Eh.
TEST(ScreenFrame, FlushKeyboardEmptiesTheTypeAhead) {
  Session s;
  pc::Machine& m = s.machine();
  m.keyboard().Push(0x1E61);
  m.keyboard().Push(0x3062);
  FlushKeyboard();
  EXPECT_EQ(m.PeekWord(0x40, 0x1A), 0x1E);
  EXPECT_EQ(m.PeekWord(0x40, 0x1C), 0x1E);
  EXPECT_EQ(m.keyboard().Count(), 0);
}

}  // namespace
