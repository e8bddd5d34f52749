// KORVANE from its start to the main menu: the loading screen, the status line and its
// clock, the credits, both menu variants, the beep toggle and the quotation.
#include "korvane/korvane.h"

#include <gtest/gtest.h>

#include "korvane/screen_frame.h"
#include "pc/pc_keys.h"
#include "tests/support/korvane_session.h"

using namespace testing_support;

namespace {

// The two attributes differ in bit 7, the blink bit: both are colour 0 on background 7, so 0x70 is
// steady black on grey and 0xF0 the same text flashing.
constexpr uint8_t kNormal = 0x70, kBlinking = 0xF0;

// Runs the program to the end of the script that the test has already queued on s.host. The waits,
// keys and snapshots must be queued before this call, and the snapshots can be read once it
// returns.
RunResult RunKorvane(Session& s) {
  s.AddShippedFiles();
  return s.Run(KorvaneMain);
}

TEST(StartUp, LoadingScreenStatusLineAndCredits) {
  Session s;
  s.host.WaitFor("Please Wait Loading program!").Snapshot("loading");
  s.host.WaitFor("Press any key to continue...").Snapshot("credits").Stop();
  RunResult r = RunKorvane(s);
  // An ASSERT rather than an EXPECT, because the snapshots read below exist only if the script got
  // as far as its Stop. If a wait was not met, r.message tells more than the failures that would
  // follow.
  ASSERT_EQ(r.kind, RunResult::Stopped) << r.message;

  const host::Screen& loading = s.host.snapshot("loading");
  EXPECT_EQ(loading.Text(1, 36, 8), "Tessivar");
  // The banner: three blank glyphs, then the T from column 10, white on black.
  EXPECT_EQ(loading.Text(5, 1, 13), std::string(9, ' ') + "\xCD\xCB\xCD ");
  EXPECT_EQ(loading.Text(6, 10, 4), " \xBA  ");
  EXPECT_EQ(loading.Text(8, 10, 4), " \xCA  ");
  EXPECT_TRUE(loading.AttrRun(5, 1, 40, 0x0F));
  EXPECT_EQ(loading.Text(12, 24, 32), "  Please Wait Loading program!  ");
  EXPECT_TRUE(loading.AttrRun(12, 24, 32, 0x8E));  // blinking yellow on black
  EXPECT_FALSE(loading.cursor_visible);

  const host::Screen& c = s.host.snapshot("credits");
  // Row 25: the field, the date, the clock, all light green on black.
  EXPECT_EQ(c.Text(25, 14, 55),
            std::string(9, ' ') + "The Tessivar  Ver. 4.0.1 SW" + std::string(19, ' '));
  // The 55 characters of the field (9 + 27 + 19) fill columns 14 to 68, so the date begins in
  // column 69, and its ten characters and two blanks end the row at column 80.
  EXPECT_EQ(c.Text(25, 69, 12), "03-15-1994  ");
  EXPECT_EQ(c.Text(25, 1, 2), "  ");
  // The clock's eleven characters stand in columns 3 to 13, as in "09:05:07 am". Here the colon
  // and the suffix are checked but not the digits, which depend on how long the start has taken.
  EXPECT_EQ(c.Text(25, 5, 1), ":");
  EXPECT_EQ(c.Text(25, 11, 3), " am");
  EXPECT_TRUE(c.AttrRun(25, 1, 80, 0x0A));
  // The credits, row by row.
  EXPECT_EQ(c.Text(3, 12, 56), "Copyright (C) 1989-2026 Marrowind.  All rights reserved.");
  EXPECT_TRUE(c.AttrRun(5, 1, 40, kNormal));  // banner in black on grey
  EXPECT_EQ(c.Text(5, 10, 3), "\xCD\xCB\xCD");
  EXPECT_EQ(c.Row(9), std::string(80, '\xB0'));
  EXPECT_TRUE(c.AttrRun(9, 1, 80, kNormal));
  EXPECT_EQ(c.Text(10, 39, 2), "by");
  EXPECT_EQ(c.Text(13, 35, 9), "Marrowind");
  EXPECT_EQ(c.Text(17, 9, 62), "   Marrowind and any agents, or any agencies associated with  ");
  EXPECT_TRUE(c.AttrRun(17, 9, 62, 0x0B));
  EXPECT_EQ(c.Text(19, 2, 76),
            "      may be incurred by the use of this software or its resultant data.    ");
  EXPECT_TRUE(c.AttrRun(19, 2, 76, 0x0B));
  EXPECT_EQ(c.Text(21, 9, 62), "The flashing brackets ( [ ] ), indicate valid program choices.");
  EXPECT_TRUE(c.AttrRun(21, 9, 24, kNormal));
  // The sentence starts in column 9 and has 24 characters before its bracket pair, so the pair
  // flashes in columns 33 to 35. The three runs, 24 + 3 + 35, add up to the 62 characters of the
  // text.
  EXPECT_TRUE(c.AttrRun(21, 33, 3, kBlinking));
  EXPECT_TRUE(c.AttrRun(21, 36, 35, kNormal));
  EXPECT_EQ(c.Text(23, 26, 30), " Press any key to continue... ");
  EXPECT_EQ(c.Text(24, 1, 13), "[ESC] to PREV");
  EXPECT_EQ(c.Text(24, 68, 13), "[F10] to QUIT");
  EXPECT_TRUE(c.AttrRun(24, 1, 13, 0x0E));
  EXPECT_FALSE(c.cursor_visible);
}

// Checks one menu row from column 26. For "1.  --> Study" the screen shows "[1.] --> Study": the
// opening bracket is put in front, and the closing one replaces the character at index 2, so the
// text needs a blank there. The brackets, in columns 26 and 29, flash while the number between
// them is steady.
void ExpectMenuRow(const host::Screen& m, int row, const std::string& text) {
  std::string shown = text;
  shown[2] = ']';  // the closing bracket covers the first blank after the number
  EXPECT_EQ(m.Text(row, 26, int(text.size()) + 1), "[" + shown) << row;
  EXPECT_EQ(m.Attr(row, 26), kBlinking);
  EXPECT_EQ(m.Attr(row, 29), kBlinking);
  EXPECT_EQ(m.Attr(row, 27), kNormal);
}

TEST(MainMenu, FiveItemsWithFlashingBracketsAndTheChirp) {
  Session s;
  ToMainMenu(s.host);
  s.host.Snapshot("menu").Stop();
  RunResult r = RunKorvane(s);
  ASSERT_EQ(r.kind, RunResult::Stopped) << r.message;
  const host::Screen& m = s.host.snapshot("menu");
  EXPECT_EQ(m.Text(8, 24, 23), "Tessivar Periodic Table");
  ExpectMenuRow(m, 10, "1.  --> Study Periodic Table");
  ExpectMenuRow(m, 11, "2.  --> Find Element Data");
  ExpectMenuRow(m, 12, "3.  --> Quiz on Periodic Table");
  ExpectMenuRow(m, 13, "4.  --> Display The Periodic Table");
  ExpectMenuRow(m, 14, "5.  --> Quit This Program");
  ExpectMenuRow(m, 18, "S.  --> Toggles Beeps ON/OFF.");
  EXPECT_EQ(m.Text(20, 33, 18), "Beep Sounds are ON");
  EXPECT_EQ(m.Text(22, 29, 25), " Make your selection.... ");
  EXPECT_EQ(m.Text(24, 68, 13), "[F10] to QUIT");
  EXPECT_FALSE(m.cursor_visible);
  EXPECT_EQ(TonesFrom(s.host, 0), MenuChirpTones());  // the only tones so far
}

TEST(MainMenu, FourItemsWithoutPictures) {
  Session s(pc::AdapterKind::Mono);
  ToMainMenu(s.host);
  // The "5" goes in first because it is the exit on the five-item menu. On this one the exit has
  // moved up to "4", and that key brings the dialog the script waits for.
  s.host.Snapshot("menu").Type("5").Type("4").WaitFor("E X I T I N G").Snapshot("exit").Stop();
  RunResult r = RunKorvane(s);
  ASSERT_EQ(r.kind, RunResult::Stopped) << r.message;
  const host::Screen& m = s.host.snapshot("menu");
  ExpectMenuRow(m, 13, "4.  --> Quit This Program");
  // Row 14 is where the longer menu has its fifth item, so here it has to be blank across its
  // whole width.
  EXPECT_EQ(m.Row(14), std::string(80, ' '));
  ExpectMenuRow(m, 18, "S.  --> Toggles Beeps ON/OFF.");
  // "5" did nothing; "4" asked for the exit.
  EXPECT_TRUE(s.host.snapshot("exit").Contains("Are you sure you wish to exit this program?"));
}

TEST(MainMenu, BeepToggleTwiceReturnsToOn) {
  Session s;
  ToMainMenu(s.host);
  // Call runs its function when the script reaches that point. Clearing the list there drops the
  // chirp of the menu's opening, so what is recorded afterwards comes from the toggle.
  s.host.Call([&] { s.host.ClearTones(); })
      .Type("s")
      .WaitFor("Beep Sounds are OFF")
      .Snapshot("off");
  s.host.Call([&] { EXPECT_TRUE(s.host.tones().empty()); });  // no chirp when it is OFF
  s.host.Type("S").WaitFor("Beep Sounds are ON ").Snapshot("on").Stop();
  RunResult r = RunKorvane(s);
  ASSERT_EQ(r.kind, RunResult::Stopped) << r.message;
  EXPECT_EQ(s.host.snapshot("off").Text(20, 33, 19), "Beep Sounds are OFF");
  // Nineteen characters are compared, one more than the text with "ON" needs. "ON" is shorter than
  // "OFF", and without the blank after it the old last letter would stay and read "ONF".
  EXPECT_EQ(s.host.snapshot("on").Text(20, 33, 19), "Beep Sounds are ON ");
  // One chirp since the list was cleared: switching to OFF was silent and switching back to ON
  // sounded.
  EXPECT_EQ(TonesFrom(s.host, 0), MenuChirpTones());
}

TEST(MainMenu, CtrlPShowsTheQuotationButOpensTheMenuFromTheCredits) {
  Session s;
  // A key word holds the scan code in its high byte and the character in its low byte: 19h is the
  // P key and 10h the control character that Ctrl makes of it.
  s.host.WaitFor("Press any key to continue...").Key(0x1910);  // Ctrl+P: just a key here
  s.host.WaitFor("Beep Sounds are").Key(0x1910).WaitFor("PRAISE THE LORD").Snapshot("quote");
  // An ordinary key leaves the quotation, and the wait for the beep line shows that the menu is
  // drawn again.
  s.host.Key(host::KeyWord('q')).WaitFor("Beep Sounds are").Stop();
  RunResult r = RunKorvane(s);
  ASSERT_EQ(r.kind, RunResult::Stopped) << r.message;
  const host::Screen& q = s.host.snapshot("quote");
  EXPECT_EQ(q.Text(2, 18, 44), "PRAISE THE LORD FROM WHOM ALL BLESSING FLOW!");
  EXPECT_EQ(q.Text(12, 13, 52), "Psalms 102. 7   Of old hast thou laid the foundation");
  EXPECT_EQ(q.Text(14, 13, 49), "                foundation of the earth: and the ");
  EXPECT_EQ(q.Text(16, 13, 50), "                heavens are the work of thy hands.");
  EXPECT_EQ(q.Text(23, 26, 30), " Press any key to continue... ");
  EXPECT_EQ(q.Row(1), std::string(80, ' '));   // no header
  EXPECT_EQ(q.Row(24), std::string(80, ' '));  // no bottom prompts
}

TEST(MainMenu, DecliningTheExitFromTheCreditsShowsThemAgain) {
  Session s;
  s.host.WaitFor("Press any key to continue...").Esc().WaitFor("E X I T I N G");
  // The wait is for a sentence of the credits, not of the dialog, so the snapshot is taken after
  // they have been drawn again.
  s.host.Type("n").WaitFor("The flashing brackets").Snapshot("again").Stop();
  RunResult r = RunKorvane(s);
  ASSERT_EQ(r.kind, RunResult::Stopped) << r.message;
  const host::Screen& again = s.host.snapshot("again");
  EXPECT_EQ(again.Text(25, 23, 28), "The Tessivar  Ver. 4.0.1 SW ");
  EXPECT_EQ(again.Text(23, 26, 30), " Press any key to continue... ");
  EXPECT_EQ(again.Text(10, 39, 2), "by");
  // BeepSetting is still empty, which is not "OFF": the dialog chirped.
  EXPECT_EQ(TonesFrom(s.host, 0), FiveChirpTones());
}

TEST(MainMenu, TheClockRunsOnTheMenu) {
  Session s;
  ToMainMenu(s.host);
  s.host.Snapshot("before").Idle(5).Snapshot("after").Stop();
  RunResult r = RunKorvane(s);
  ASSERT_EQ(r.kind, RunResult::Stopped) << r.message;
  const std::string before = s.host.snapshot("before").Text(25, 3, 11);
  const std::string after = s.host.snapshot("after").Text(25, 3, 11);
  // The seconds are characters 6 and 7 of "hh:mm:ss am". Adding 60 before the remainder covers a
  // minute that turns over between the snapshots: from 58 to 3 gives (3 - 58 + 60) % 60 = 5. The
  // tolerance of one second allows for where in a second each snapshot falls.
  const int b = std::stoi(before.substr(6, 2)), a = std::stoi(after.substr(6, 2));
  EXPECT_NEAR((a - b + 60) % 60, 5, 1) << before << " " << after;
}

}  // namespace
