// The error trap and the way out: messages and retries, the program-error path, the exit
// dialog and the exit path.
#include <gtest/gtest.h>

#include "korvane/korvane.h"
#include "pc/pc_keys.h"
#include "pc/program.h"
#include "tests/support/korvane_session.h"

using namespace testing_support;

namespace {

// Runs the whole program against a script of keys and checks what it shows and leaves behind when
// a disk or file error occurs or the learner quits. The steps on s.host are set up first and take
// effect while s.Run(KorvaneMain) is running; Call steps change files or disk errors in the middle
// of a run, and Snapshot keeps a screen under a name for the checks afterwards. A script that ends
// in Stop gives RunResult::Stopped. Otherwise the program's own exit code counts: 0 after the exit
// dialog, 1 after an error path.
const std::string kFileNotFound =
    " <<<< FILE NOT FOUND >>>> Check for proper file name and reenter name! ";
// Thirty characters with the blanks at both ends, filling columns 26 to 55. The checks compare
// exact cells, so the blanks matter.
const std::string kPressAnyKey = " Press any key to continue... ";

TEST(ErrorTrap, MissingTableRetriesUntilTheFileIsThere) {
  Session s;
  // The first key is pressed with the file still missing, so the same prompt must come up a second
  // time.
  s.host.WaitFor("FILE NOT FOUND").Snapshot("first").Key(host::KeyWord('x'));
  s.host.WaitFor("FILE NOT FOUND").Snapshot("second");
  // The fixture is written in plain form and as the working copy, while Table1bk.chm stays
  // missing. The run therefore reaches the credits only if the retry takes Table1.chm as it
  // stands.
  s.host.Call([&] {
    s.dir.Write("Table1.chm", FixtureTable({{"Iron", "Fe", 26}, {"Gold", "Au", 79}}));
  });
  s.host.Key(host::KeyWord('x')).WaitFor("The flashing brackets").Snapshot("credits").Stop();
  RunResult r = s.Run(KorvaneMain);
  ASSERT_EQ(r.kind, RunResult::Stopped) << r.message;
  // The second prompt must look exactly like the first, with nothing left over or shifted by the
  // retry.
  for (const char* name : {"first", "second"}) {
    const host::Screen& t = s.host.snapshot(name);
    EXPECT_EQ(t.Text(22, 5, int(kFileNotFound.size())), kFileNotFound);
    EXPECT_TRUE(t.AttrRun(22, 5, int(kFileNotFound.size()), 0x0E));  // yellow on black
    EXPECT_EQ(t.Text(23, 26, 30), kPressAnyKey);
    EXPECT_TRUE(t.AttrRun(23, 26, 30, 0x0B));                           // light cyan on black
    EXPECT_EQ(t.Text(12, 24, 32), "  Please Wait Loading program!  ");  // the screen stays beneath
  }
  EXPECT_TRUE(s.host.snapshot("credits").Contains("The flashing brackets"));
}

TEST(ErrorTrap, DiskNotReadyHasItsOwnMessage) {
  Session s;
  s.AddShippedFiles();
  s.machine().dos().InjectCriticalError(pc::critical::kNotReady, -1);
  s.host.WaitFor("DISK NOT READY").Snapshot("trap");
  s.host.Call([&] { s.machine().dos().InjectCriticalError(0, 0); });  // the door is closed
  // The error is lifted and the file written before the key is pressed, because the key sets off
  // the retry.
  s.host.Call([&] { s.dir.Write("Table1.chm", FixtureTable({{"Iron", "Fe", 26}})); });
  s.host.Key(host::KeyWord('x')).WaitFor("The flashing brackets").Stop();
  RunResult r = s.Run(KorvaneMain);
  ASSERT_EQ(r.kind, RunResult::Stopped) << r.message;
  const host::Screen& t = s.host.snapshot("trap");
  const std::string text = " <<<< DISK NOT READY >>>> Close drive door and reenter name to save. ";
  EXPECT_EQ(t.Text(22, 5, int(text.size())), text);
  EXPECT_EQ(t.Text(23, 26, 30), kPressAnyKey);
}

TEST(ErrorTrap, F10AtTheRetryPromptEndsTheProgram) {
  Session s;
  s.host.WaitFor("FILE NOT FOUND").Snapshot("trap").F10();
  RunResult r = s.Run(KorvaneMain);
  ASSERT_TRUE(r.exited(1)) << r.message;
  EXPECT_EQ(s.host.snapshot("trap").Text(24, 68, 13), "[F10] to QUIT");
  // rfind with position 0 looks only at the start, so this asks whether the report begins with the
  // text. More may follow, and the next check looks for it.
  EXPECT_EQ(pc::PendingReport().rfind("Tessivar was ended at error 53: File not found.\n", 0), 0u);
  EXPECT_NE(pc::PendingReport().find("could not be made from Table1bk.chm"), std::string::npos);
  // This byte is 1 while the program runs and has to be 0 again on this way out too, not only
  // after the exit dialog.
  EXPECT_EQ(s.machine().Peek(0, 0x500), 0);  // Print Screen back on
}

TEST(ErrorTrap, ALastRecordCutShortEndsInTheProgramErrorPath) {
  Session s;
  std::string plain = FixtureTable({{"Iron", "Fe", 26}, {"Gold", "Au", 79}});
  // The cut takes the line end and the items before it, so the input ends while the reader is
  // still inside the record for gold, which is error 62.
  plain.resize(plain.size() - 12);  // the last record loses its last items
  s.dir.Write("Table1bk.chm", Enciphered(plain));
  // Unlike a missing file, this error offers no retry: the key pressed here ends the program with
  // code 1.
  s.host.WaitFor("PROGRAM ERROR").Snapshot("error").Key(host::KeyWord('x'));
  RunResult r = s.Run(KorvaneMain);
  ASSERT_TRUE(r.exited(1)) << r.message;
  const host::Screen& e = s.host.snapshot("error");
  // From the cursor, below the loading line: a blank line, then the message.
  EXPECT_EQ(e.Text(13, 1, 33), "      [[[[[[ PROGRAM ERROR ]]]]]]");
  EXPECT_EQ(e.Row(14), std::string(80, ' '));
  EXPECT_EQ(e.Text(15, 1, 43), "An error not anticipated by the programmers");
  EXPECT_EQ(e.Text(16, 1, 38), "has occured.  Please notify Marrowind.");
  EXPECT_EQ(e.Text(23, 26, 30), kPressAnyKey);
  EXPECT_EQ(pc::PendingReport(), "Tessivar ended after error 62: Input past end of file.\n");
  // The status line was written with the clock stopped; the working copy is gone.
  s.machine().Present();
  EXPECT_EQ(s.host.screen().Text(25, 23, 27), "The Tessivar  Ver. 4.0.1 SW");
  const std::string clock = s.host.screen().Text(25, 3, 11);
  // Three more seconds pass on the virtual clock after the program has ended. A status line that
  // was still being updated would show another time afterwards.
  s.machine().WaitUntil(s.host.NowMicros() + 3'000'000, host::WaitReason::Clock);
  s.machine().Present();
  EXPECT_EQ(s.host.screen().Text(25, 3, 11), clock);
  EXPECT_FALSE(s.dir.Exists("Table1.chm"));
}

// Rows and columns count from 1, and Text takes row, column and length. The texts include their
// blank margins, because those cells are painted as well.
void ExpectExitDialog(const host::Screen& d) {
  EXPECT_EQ(d.Text(9, 5, 19), " <<<<<***" + std::string(10, ' '));
  EXPECT_EQ(d.Text(9, 57, 19), std::string(10, ' ') + "***>>>>> ");
  EXPECT_TRUE(d.AttrRun(9, 5, 9, 0x04));
  EXPECT_EQ(d.Text(9, 24, 33), " E X I T I N G   T E S S I V A R ");  // centred on column 40
  // An attribute byte holds the foreground in its low four bits, the background in the next three
  // and blinking in the top bit: 0x83 is blinking, background 0 and foreground 3.
  EXPECT_TRUE(d.AttrRun(9, 24, 33, 0x83));                            // blinking cyan on black
  // The bytes C9, CD and BB draw a double-line frame in code page 437. One blank, a corner, 45
  // lines, a corner and a blank make the 49 cells from column 15 to 63.
  EXPECT_EQ(d.Text(15, 15, 49), " \xC9" + std::string(45, '\xCD') + "\xBB ");
  EXPECT_EQ(d.Text(16, 15, 49), " \xBA Are you sure you wish to exit this program? \xBA ");
  EXPECT_EQ(d.Text(17, 15, 49), " \xC8" + std::string(45, '\xCD') + "\xBC ");
  EXPECT_EQ(d.Text(19, 32, 15), " \xC9" + std::string(11, '\xCD') + "\xBB ");
  EXPECT_EQ(d.Text(20, 32, 15), " \xBA [ Y / N ] \xBA ");
  EXPECT_EQ(d.Text(21, 32, 15), " \xC8" + std::string(11, '\xCD') + "\xBC ");
  EXPECT_TRUE(d.AttrRun(16, 15, 49, 0x03));
  EXPECT_EQ(d.Text(1, 36, 8), "Tessivar");
  EXPECT_TRUE(d.AttrRun(1, 36, 8, 0x4F));  // bright white on red
  EXPECT_EQ(d.Text(22, 29, 25), " Make your selection.... ");
  EXPECT_TRUE(d.AttrRun(22, 29, 25, 0x4F));
  EXPECT_TRUE(d.AttrRun(5, 1, 80, 0x48));  // the cleared area is red
  EXPECT_TRUE(d.AttrRun(24, 1, 80, 0x48));
}

TEST(ExitDialog, FromTheMainMenuDeclinedThenConfirmed) {
  Session s;
  s.AddShippedFiles();
  // Kept from before the run, to show at the end that leaving the program does not alter the
  // shipped file.
  const std::string shipped = s.dir.Read("Table1bk.chm");
  ToMainMenu(s.host);
  s.host.F10().WaitFor("E X I T I N G").Snapshot("dialog");
  // Keys other than the four letters are read and ignored.
  s.host.Esc()
      .F10()
      .Key(pc::key::kUp)
      .Type("x")
      .Type("N")
      .WaitFor("Beep Sounds are")
      .Snapshot("menu");
  // Both are looked at during the run, because the way out undoes them: the working copy is
  // deleted and the byte goes back to 0.
  s.host.Call([&] {
    EXPECT_TRUE(s.dir.Exists("Table1.chm"));
    EXPECT_EQ(s.machine().Peek(0, 0x500), 1);  // Print Screen off while it runs
  });
  // Esc at the main menu opens the same dialog as F10, and a small y confirms it as well as a
  // capital one.
  s.host.Esc()
      .WaitFor("E X I T I N G")
      .Type("y")
      .WaitFor("RETURNING TO DOS SYSTEM!!")
      .Snapshot("bye");
  RunResult r = s.Run(KorvaneMain);
  ASSERT_TRUE(r.exited(0)) << r.message;
  ExpectExitDialog(s.host.snapshot("dialog"));
  EXPECT_TRUE(s.host.snapshot("menu").Contains("1.] --> Study Periodic Table"));
  const host::Screen& bye = s.host.snapshot("bye");
  EXPECT_EQ(bye.Text(12, 27, 27), " RETURNING TO DOS SYSTEM!! ");
  EXPECT_TRUE(bye.AttrRun(12, 27, 27, 0xEE));  // blinking yellow on brown
  EXPECT_TRUE(bye.AttrRun(1, 1, 80, 0x67));
  EXPECT_TRUE(bye.AttrRun(25, 1, 80, 0x67));  // the whole screen, row 25 too
  // Three seconds on the virtual clock, then the screen cleared in grey on black.
  EXPECT_NEAR(double(s.host.NowMicros() - bye.at_micros) / 1e6, 3.0, 0.12);
  // Present brings the host's screen up to date with what the program wrote last; the checks below
  // read that screen.
  s.machine().Present();
  EXPECT_TRUE(s.host.screen().AttrRun(1, 1, 80, 0x07));
  EXPECT_EQ(s.host.screen().Row(12), std::string(80, ' '));
  EXPECT_FALSE(s.dir.Exists("Table1.chm"));
  EXPECT_EQ(s.dir.Read("Table1bk.chm"), shipped);
  EXPECT_EQ(s.machine().Peek(0, 0x500), 0);
}

TEST(ExitDialog, AWorkingCopyAlreadyGoneDoesNotHoldTheLearner) {
  Session s;
  s.AddShippedFiles();
  ToMainMenu(s.host);
  // The file is removed while the program is at its menu. The script holds no key for an error
  // prompt, so the exit has to finish without asking for one.
  s.host.Call([&] { ::unlink(s.dir.File("Table1.chm").c_str()); });
  // Choice 5 of the main menu is a third way into the dialog, beside F10 and Esc.
  s.host.Type("5").WaitFor("E X I T I N G").Type("Y");
  RunResult r = s.Run(KorvaneMain);
  EXPECT_TRUE(r.exited(0)) << r.message;
}

TEST(ExitDialog, ADiskErrorOnTheWayOutIsRetried) {
  Session s;
  s.AddShippedFiles();
  ToMainMenu(s.host);
  s.host.F10().WaitFor("E X I T I N G");
  // Set only once the dialog is up, so the start of the program and the loading of the table are
  // not affected.
  s.host.Call([&] { s.machine().dos().InjectCriticalError(pc::critical::kNotReady, -1); });
  s.host.Type("y").WaitFor("DISK NOT READY").Snapshot("trap");
  s.host.Call([&] { s.machine().dos().InjectCriticalError(0, 0); });
  s.host.Key(host::KeyWord('x'));
  RunResult r = s.Run(KorvaneMain);
  ASSERT_TRUE(r.exited(0)) << r.message;
  // The farewell is already on the screen when the error comes, which shows that the disk work of
  // the exit follows that message.
  EXPECT_TRUE(s.host.snapshot("trap").Contains("RETURNING TO DOS SYSTEM!!"));
  // With the error lifted, the retry carries the deletion through; the program does not just skip
  // it and leave.
  EXPECT_FALSE(s.dir.Exists("Table1.chm"));
}

}  // namespace
