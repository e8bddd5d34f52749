// The element data screen, find and study, on the shipped table and on small fixtures.
#include <gtest/gtest.h>

#include <set>

#include "console/console.h"
#include "korvane/element_screen.h"
#include "korvane/element_table.h"
#include "korvane/find.h"
#include "korvane/korvane.h"
#include "korvane/screen_frame.h"
#include "korvane/study.h"
#include "pc/pc_keys.h"
#include "tests/support/korvane_session.h"

using namespace testing_support;

namespace {

// Plays the element screen, the find functions and the study functions with scripted keys and
// compares the screens cell by cell. Most tests set up steps on s.host, start the program through
// RunWith with the shipped table or a fixture, and then check the snapshots taken on the way.
// Tones are checked as lists of pairs, and ClearTones marks where such a list begins. A few tests
// go past the menus: Drawn paints a single record directly, and NormaliseName and RandomPick are
// called on their own.
constexpr uint8_t kNormal = 0x70, kBlinking = 0xF0;

// A text of blanks alone comes out empty: the first erase removes everything, then
// find_last_not_of gives npos, and npos + 1 wraps to 0, a valid position in an empty string.
std::string Trimmed(std::string text) {
  text.erase(0, text.find_first_not_of(' '));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Runs KORVANE with `table` (plain) as its data, or the shipped file when it is empty.
RunResult RunWith(Session& s, const std::string& table = "") {
  // An empty argument stands for the shipped file, so a table without records cannot be tried
  // through this function. Run returns only when the program has ended or the script has stopped
  // it, so the steps on s.host must be set up before the call.
  if (table.empty()) {
    s.AddShippedFiles();
  } else {
    s.dir.Write("Table1bk.chm", Enciphered(table));
  }
  return s.Run(KorvaneMain);
}

// Types `entry` on the find screen of menu choice `choice`.
void Find(host::HeadlessHost& h, const std::string& choice, const std::string& entry) {
  // The entry is typed only once the question mark is there, so none of its characters can go to
  // the menu. This only adds steps to the script; the caller adds what should happen after Enter.
  h.Type(choice).WaitFor("? ").Type(entry).Enter();
}

TEST(ElementScreen, IronCellByCell) {
  Session s;
  ToFindMenu(s.host);
  // The blanks around the name and its small first letter must not keep the element from being
  // found.
  Find(s.host, "1", "  iron  ");
  s.host.WaitFor("ELECTRON DISTRIBUTION").Snapshot("iron").Esc().WaitFor("Find Data by:").Stop();
  RunResult r = RunWith(s);
  ASSERT_EQ(r.kind, RunResult::Stopped) << r.message;
  const host::Screen& e = s.host.snapshot("iron");
  EXPECT_EQ(e.Text(1, 36, 8), "Tessivar");
  EXPECT_EQ(e.Row(2), std::string(80, ' '));
  // Names are centred: four letters leave 76 of 80 columns, and half of that is 38.
  EXPECT_EQ(e.Text(3, 38, 4), "Iron");
  const std::string subtitle = "Transition metal - the metal of steel and the core";
  EXPECT_EQ(e.Text(4, int(CentreColumn(subtitle)), int(subtitle.size())), subtitle);
  // Background 7 with foreground 9: the subtitle differs from the rows below it, which are in
  // black on the same background.
  EXPECT_TRUE(e.AttrRun(4, int(CentreColumn(subtitle)), int(subtitle.size()), 0x79));
  EXPECT_EQ(e.Text(5, 15, 28), "Atomic Number: ------>  26  ");
  const std::vector<std::pair<int, std::string>> rows = {
      {7, "Atomic Symbol: ------>  Fe"},
      {9, "Atomic Weight: ------>  55.845"},
      {11, "Valence/Oxydation: -->  +3, +2"},
      {13, "Density ------------->  7.874 g/cm3"},
      {15,
       "Melting Point ------->  1538 \xF8"
       "C (1811 K)"},
      {17,
       "Boiling Point ------->  2861 \xF8"
       "C (3134 K)"}};
  // The labels are all 24 characters wide from column 15, so the values begin in column 39 and
  // have 42 columns up to the edge of the screen.
  for (const auto& [row, text] : rows) {
    EXPECT_EQ(e.Text(row, 15, int(text.size())), text);
    EXPECT_TRUE(e.AttrRun(row, 15, int(text.size()), kNormal));
  }
  // The rows between the fields must be wholly blank, so a value that ran over its row or a
  // leftover of the find screen would show here.
  for (int row : {6, 8, 10, 12, 14, 16, 18, 22}) EXPECT_EQ(e.Row(row), std::string(80, ' ')) << row;
  EXPECT_EQ(e.Text(19, 24, 31), "ELECTRON DISTRIBUTION IN SHELLS");
  EXPECT_TRUE(e.AttrRun(19, 24, 31, 0x7F));
  EXPECT_EQ(e.Text(20, 12, 57), "(K)      (L)      (M)      (N)      (O)      (P)      (Q)");
  EXPECT_TRUE(e.AttrRun(20, 12, 57, 0x7F));
  // The shells stand nine columns apart from column 13, each count starting under the letter of
  // its label: 2 under K, 8 under L, 14 under M and 2 under N.
  EXPECT_EQ(e.Text(21, 12, 29), " 2        8        14       2");
  // Iron's O, P and Q shells are empty, and nothing may be written in their places.
  EXPECT_EQ(e.Text(21, 41, 40), std::string(40, ' '));
  EXPECT_EQ(e.Text(23, 26, 30), " Press any key to continue... ");
  EXPECT_EQ(e.Text(24, 1, 13), "[ESC] to PREV");
  EXPECT_FALSE(e.cursor_visible);
}

// The screen of an element from a fixture, drawn with DrawElement alone.
host::Screen Drawn(Session& s, const std::string& record) {
  s.dir.Write("Table1bk.chm", Enciphered(record));
  host::Screen screen;
  RunResult r = s.Run([&] {
    console::ResetRuntime();
    LoadElementTable();
    console::Color(0, 15);
    // The fixture holds one record, and the first record is at index 1, not 0.
    DrawElement(1);
    // Present passes the drawn cells on to the host, and the copy is taken at once, inside the
    // run, before the end of the run can change the screen.
    pc::Pc().Present();
    screen = s.host.screen();
    return 0;
  });
  EXPECT_TRUE(r.exited(0)) << r.message;
  return screen;
}

TEST(ElementScreen, OneDigitNumberEmptyFieldsAndOverlongNames) {
  Session s;
  const host::Screen e = Drawn(s, ",,,,,,O,8,Oxygen,2,6,,,,,\r\n");
  EXPECT_EQ(e.Text(5, 15, 27), "Atomic Number: ------>  8  ");
  // A one-digit number starts in the same column as the 2 of 26: numbers are set to the left, not
  // lined up by their last digit.
  EXPECT_EQ(e.Char(5, 39), '8');
  EXPECT_EQ(e.Text(9, 15, 30), "Atomic Weight: ------>        ");  // empty: nothing after it
  EXPECT_EQ(e.Row(4), std::string(80, ' '));
  EXPECT_EQ(e.Text(21, 12, 20), " 2        6         ");

  Session t;
  const std::string long_name(90, 'N');
  const host::Screen l = Drawn(t, "Sub,,,,,,X,1," + long_name + ",,,,,,,\r\n");
  // Too long to centre: from column 1, on into row 4 by the wrap rule.
  EXPECT_EQ(l.Row(3), std::string(80, 'N'));
  // Ninety letters fill the 80 columns of row 3, and the other ten go on in row 4.
  EXPECT_EQ(l.Text(4, 1, 10), std::string(10, 'N'));
  EXPECT_FALSE(l.Contains("PROGRAM ERROR"));
}

TEST(ElementScreen, F10DeclinedDrawsTheSameElementAgain) {
  Session s;
  ToFindMenu(s.host);
  Find(s.host, "2", "79");
  // The tones are cleared once the element is on the screen, so the list starts with those of the
  // exit dialog.
  s.host.WaitFor("ELECTRON DISTRIBUTION").Call([&] { s.host.ClearTones(); }).F10();
  s.host.WaitFor("E X I T I N G").Type("n").WaitFor("ELECTRON DISTRIBUTION").Snapshot("again");
  s.host.Type("z").WaitFor("Find Data by:").Stop();
  RunResult r = RunWith(s);
  ASSERT_EQ(r.kind, RunResult::Stopped) << r.message;
  EXPECT_EQ(s.host.snapshot("again").Text(3, 38, 4), "Gold");
  // The list pins down the order of events as well as the sounds. A dialog that led back to the
  // find menu instead of the element would lack one of the two menu chirps.
  std::vector<std::pair<double, double>> expected = FiveChirpTones();  // the dialog
  for (const auto& t : MenuChirpTones()) expected.push_back(t);        // the element again
  for (const auto& t : MenuChirpTones()) expected.push_back(t);        // the find menu
  EXPECT_EQ(TonesFrom(s.host, 0), expected);
}

TEST(Find, NamesNumbersAndSymbols) {
  struct Case {
    std::string choice, entry, shown;  // shown: the name on row 3, or "" for not found
  };
  // Names match in whatever case they are typed, but symbols only as written, so "fe" fails. A
  // number is read up to the first character that does not belong to it, so "26abc" is 26 and
  // "abc" is no element. "2.5" is a valid number that no element has. Quotes around an entry are
  // taken off. "alumium" is neither accepted spelling and must fail, which shows that the two are
  // not matched loosely.
  const std::vector<Case> cases = {
      {"1", "  iron  ", "Iron"},
      {"1", "IRON", "Iron"},
      {"1", "i", ""},
      {"2", "26abc", "Iron"},
      {"2", "abc", ""},
      {"2", "0", ""},
      {"2", "2.5", ""},
      {"2", "118", "Oganesson"},
      {"2", "-1", ""},
      {"3", "Fe", "Iron"},
      {"3", "fe", ""},
      {"3", "", ""},
      {"3", "\"Au\"", "Gold"},
      // Either of the spellings IUPAC accepts, whichever the records hold.
      {"1", "aluminium", "Aluminum"},
      {"1", "CAESIUM", "Cesium"},
      {"1", "sulphur", "Sulfur"},
      {"1", "aluminum", "Aluminum"},
      {"1", "alumium", ""},
  };
  for (const Case& c : cases) {
    Session s;
    ToFindMenu(s.host);
    Find(s.host, c.choice, c.entry);
    // The awaited text follows from the expected outcome, so a search that comes out the other way
    // does not get past this step.
    s.host.WaitFor(c.shown.empty() ? "Sorry the program cannot find" : "ELECTRON");
    // The prompt at the bottom is awaited too, so the snapshot is not taken from a screen that is
    // only partly drawn.
    s.host.WaitFor("Press any key to continue...").Snapshot("result");
    s.host.Stop();
    RunResult r = RunWith(s);
    ASSERT_EQ(r.kind, RunResult::Stopped) << c.entry << r.message;
    const host::Screen& result = s.host.snapshot("result");
    if (c.shown.empty()) {
      EXPECT_EQ(result.Text(12, 6, 69),
                "Sorry the program cannot find this data as entered, please try again.");
      EXPECT_EQ(result.Text(23, 26, 30), " Press any key to continue... ");
    } else {
      EXPECT_EQ(result.Text(3, int(CentreColumn(c.shown)), int(c.shown.size())), c.shown)
          << c.entry;
    }
  }
}

TEST(Find, TheEarlierOfTwoEqualEntriesAndTheNumberFieldNotThePosition) {
  // The first and third records share a name, the second and third a number. "iron" must give Fe,
  // the earlier one. Number 1 must give Au, which is at index 2, and not Fe at index 1. Number 3
  // must give Fe, and not the record at index 3.
  const std::string table = FixtureTable({{"Iron", "Fe", 3}, {"Gold", "Au", 1}, {"Iron", "Xx", 1}});
  for (const auto& [choice, entry, symbol] :
       std::vector<std::tuple<std::string, std::string, std::string>>{
           {"1", "iron", "Fe"}, {"2", "1", "Au"}, {"2", "3", "Fe"}}) {
    Session s;
    ToFindMenu(s.host);
    Find(s.host, choice, entry);
    s.host.WaitFor("ELECTRON").Snapshot("shown").Stop();
    RunResult r = RunWith(s, table);
    ASSERT_EQ(r.kind, RunResult::Stopped) << r.message;
    // The symbol is compared because the name cannot tell the two records called Iron apart.
    EXPECT_EQ(s.host.snapshot("shown").Text(7, 39, 2), symbol) << entry;
  }
}

TEST(Find, TooLargeNumberToneAndWrappedText) {
  Session s;
  ToFindMenu(s.host);
  s.host.Type("2").WaitFor("Enter a number between 1 and").Snapshot("entry");
  // 118.5 lies above the 118 loaded elements by a fraction only. It has to be refused, not cut
  // down to 118.
  s.host.Call([&] { s.host.ClearTones(); }).Type("118.5").Enter();
  // No key is typed after the message: the program has to return to the find menu by itself.
  s.host.WaitFor("Sorry the number").Snapshot("large").WaitFor("Find Data by:");
  s.host.Call([&] {
    std::vector<std::pair<double, double>> expected;
    // Fifteen tones, the group of three five times over, and after them the chirp of the find menu
    // as it comes back.
    for (int i = 0; i < 5; ++i) expected.insert(expected.end(), {{1000, 2}, {200, 1}, {1000, 2}});
    for (const auto& t : MenuChirpTones()) expected.push_back(t);
    EXPECT_EQ(TonesFrom(s.host, 0), expected);
  });
  s.host.Stop();
  RunResult r = RunWith(s);
  ASSERT_EQ(r.kind, RunResult::Stopped) << r.message;
  const host::Screen& entry = s.host.snapshot("entry");
  EXPECT_EQ(entry.Text(5, 22, 33), "Enter a number between 1 and 118 ");
  EXPECT_EQ(entry.Text(12, 22, 36), "Enter element atomic number to find:");
  EXPECT_EQ(entry.Text(14, 35, 2), "? ");
  const host::Screen& large = s.host.snapshot("large");
  EXPECT_EQ(large.Row(3), std::string(80, ' '));
  // The blanks in the middle of the message are part of the text, and the 62 characters start at
  // column 1 of row 4, with row 3 left empty.
  EXPECT_EQ(large.Text(4, 1, 62), "Sorry the number is greater than   the existing elements known");
  EXPECT_EQ(large.Row(1), std::string(80, ' '));  // no header
}

TEST(Find, MenuLayoutIgnoredKeysSymbolScreenAndNotFoundTones) {
  Session s;
  ToFindMenu(s.host);
  s.host.Snapshot("menu").Call([&] { s.host.ClearTones(); });
  s.host.Type("9x").Key(pc::key::kUp).Key(0x1910);  // nothing happens: no tone, no redraw
  // The find menu chirps when it is drawn, so an empty list also shows that the ignored keys did
  // not draw it again.
  s.host.Call([&] { EXPECT_TRUE(s.host.tones().empty()); });
  s.host.Type("3").WaitFor("Enter Atomic Symbol to find").Snapshot("symbol");
  s.host.Call([&] { EXPECT_TRUE(s.host.tones().empty()); });  // the symbol screen does not chirp
  s.host.Type("Zz")
      .Enter()
      .WaitFor("Sorry the program cannot find")
      .Type("q")
      .WaitFor("Find Data by:");
  s.host.Call([&] {
    std::vector<std::pair<double, double>> expected;
    // These groups differ from those of the number that is too large in both pitch and length, so
    // the two failures can be told apart by ear.
    for (int i = 0; i < 5; ++i) expected.insert(expected.end(), {{1000, 3}, {1500, 1}, {1000, 3}});
    for (const auto& t : MenuChirpTones()) expected.push_back(t);
    EXPECT_EQ(TonesFrom(s.host, 0), expected);
  });
  // Esc leaves the find menu for the main menu, whose line about beeps is awaited here.
  s.host.Esc().WaitFor("Beep Sounds are").Stop();
  RunResult r = RunWith(s);
  ASSERT_EQ(r.kind, RunResult::Stopped) << r.message;
  const host::Screen& m = s.host.snapshot("menu");
  EXPECT_EQ(m.Text(3, 30, 19), "Periodic Table Data");
  EXPECT_EQ(m.Text(6, 33, 14), "Find Data by: ");
  for (const auto& [row, text] :
       std::vector<std::pair<int, std::string>>{{10, "1.] --> Element Name"},
                                                {12, "2.] --> Atomic Number"},
                                                {14, "3.] --> Atomic Symbol"},
                                                {16, "4.] --> Return to Main Menu"}}) {
    // The table omits the opening bracket, which is put back here. The brackets stand in columns
    // 29 and 32 and blink, with the digit and the point between them.
    EXPECT_EQ(m.Text(row, 29, int(text.size()) + 1), "[" + text);
    EXPECT_EQ(m.Attr(row, 29), kBlinking);
    EXPECT_EQ(m.Attr(row, 32), kBlinking);
  }
  const host::Screen& symbol = s.host.snapshot("symbol");
  EXPECT_EQ(symbol.Row(1), std::string(80, ' '));
  EXPECT_EQ(symbol.Text(8, 20, 40), "You must capitalize each element symbol!");
  EXPECT_EQ(symbol.Text(12, 26, 27), "Enter Atomic Symbol to find");
}

TEST(Find, ACommaInAnEntryIsAskedAgain) {
  Session s;
  ToFindMenu(s.host);
  // The comma splits the entry into two items where one is wanted, so it is turned down as a whole
  // and not searched for as "Iron".
  Find(s.host, "1", "Iron,");
  // The second entry must be found on its own, with nothing of the refused one left in front of
  // it.
  s.host.WaitFor("Redo from start").Snapshot("redo").Type("gold").Enter();
  s.host.WaitFor("ELECTRON").Snapshot("gold").Stop();
  RunResult r = RunWith(s);
  ASSERT_EQ(r.kind, RunResult::Stopped) << r.message;
  EXPECT_EQ(s.host.snapshot("redo").Text(15, 1, 15), "Redo from start");
  EXPECT_EQ(s.host.snapshot("gold").Text(3, 38, 4), "Gold");
}

TEST(Find, NormaliseName) {
  // Only the first character can become a capital, and later letters become small even after a
  // hyphen or a blank, so "a-B c" gives "A-b c". A first byte of 81h, outside ASCII, stays as it
  // is. Its literal is split because b is a hex digit.
  for (const auto& [in, out] :
       std::vector<std::pair<std::string, std::string>>{{"i", "I"},
                                                        {"iRON", "Iron"},
                                                        {"IRON", "Iron"},
                                                        {"\x81"
                                                         "ber",
                                                         "\x81"
                                                         "ber"},
                                                        {"a-B c", "A-b c"}}) {
    std::string text = in;
    NormaliseName(text);
    EXPECT_EQ(text, out);
  }
}

TEST(Find, NoToneAnywhereWhenBeepsAreOff) {
  Session s;
  ToMainMenu(s.host);
  // The tones are cleared after the switch, because the menus up to this point were shown with
  // beeps on.
  s.host.Type("s").WaitFor("Beep Sounds are OFF").Call([&] { s.host.ClearTones(); });
  s.host.Type("2").WaitFor("Find Data by:");
  // With the two searches below, this passes the places that sound otherwise: a number that is too
  // large, data not found, the element screen and the find menu after each of them.
  Find(s.host, "2", "999");
  s.host.WaitFor("Find Data by:");
  Find(s.host, "1", "nothing");
  s.host.WaitFor("Sorry the program").Type("x").WaitFor("Find Data by:");
  Find(s.host, "1", "iron");
  s.host.WaitFor("ELECTRON").Type("x").WaitFor("Find Data by:").Stop();
  RunResult r = RunWith(s);
  ASSERT_EQ(r.kind, RunResult::Stopped) << r.message;
  EXPECT_TRUE(s.host.tones().empty());
}

// --- study ---

TEST(Study, MenusCellByCell) {
  Session s;
  ToStudyMenu(s.host);
  s.host.Snapshot("study").Type("1").WaitFor("Number of Elements loaded").Snapshot("sequential");
  // Nothing is typed at the question for the start number, so the snapshot shows the screen before
  // any entry.
  s.host.Type("2").WaitFor("Set the number").Snapshot("start").Stop();
  RunResult r = RunWith(s);
  ASSERT_EQ(r.kind, RunResult::Stopped) << r.message;
  const host::Screen& st = s.host.snapshot("study");
  EXPECT_EQ(st.Text(8, 24, 23), "Tessivar Periodic Table");
  EXPECT_EQ(st.Text(12, 24, 25), "[1.] --> Sequential Study");
  EXPECT_EQ(st.Text(14, 24, 21), "[2.] --> Random Study");
  EXPECT_EQ(st.Text(16, 24, 28), "[3.] --> Return to Main Menu");
  EXPECT_EQ(st.Attr(16, 24), kBlinking);
  // Columns 24 and 27 hold the two brackets of "[3.]", which blink like those of the find menu.
  EXPECT_EQ(st.Attr(16, 27), kBlinking);
  const host::Screen& sq = s.host.snapshot("sequential");
  EXPECT_EQ(sq.Text(3, 24, 23), "Tessivar Periodic Table");
  EXPECT_EQ(sq.Text(6, 24, 32), "[1.] --> Start with atomic  #1  ");
  EXPECT_EQ(sq.Text(8, 24, 32), "[2.] --> Atomic # to start with ");
  EXPECT_EQ(sq.Text(10, 24, 32), "[3.] --> Return to study menu   ");
  // The number is the count of loaded records, here the 118 of the shipped table.
  EXPECT_EQ(sq.Text(15, 25, 33), "Number of Elements loaded =  118 ");
  EXPECT_EQ(sq.Text(22, 29, 25), " Make your selection.... ");
  const host::Screen& sn = s.host.snapshot("start");
  EXPECT_EQ(sn.Text(8, 15, 50), "Set the number to begin the sequential study from.");
  EXPECT_EQ(sn.Text(14, 38, 2), "? ");
  EXPECT_EQ(sn.Text(20, 29, 23), " Press [ENTER] to exit ");
  EXPECT_EQ(sn.Text(21, 39, 2), "OR");
  EXPECT_EQ(sn.Row(24), std::string(80, ' '));  // no bottom prompts
}

TEST(Study, SequentialRunsFromTheStartNumber) {
  struct Case {
    std::string start;
    std::vector<std::string> shown;  // the names of the run, one per "C"
    bool error;
  };
  const std::string table =
      FixtureTable({{"Aa", "A", 1}, {"Bb", "B", 2}, {"Cc", "C", 3}, {"Dd", "D", 4}});
  // The fixture has four elements, so 4 is the highest start number accepted and 5 the first one
  // refused. -3 and 0 lie below the first element and start the run at index 1 without an error.
  const std::vector<Case> cases = {
      {"4", {"Dd"}, false},          // equal to ElementCount: one element
      {"2.5", {"Cc", "Dd"}, false},  // a fraction starts at the next whole index
      {"-3", {"Aa", "Bb", "Cc", "Dd"}, false},
      {"x", {"Aa", "Bb", "Cc", "Dd"}, false},  // no number reads as 0
      {"5", {}, true},
  };
  for (const Case& c : cases) {
    Session s;
    ToStudyMenu(s.host);
    s.host.Type("1").WaitFor("Number of Elements").Type("2").WaitFor("Set the number");
    s.host.Type(c.start).Enter();
    if (c.error) {
      // A key after the error leads back to the question for the number, not to the menu.
      s.host.WaitFor("Data entry error!!!")
          .Snapshot("error")
          .Type("x")
          .WaitFor("Set the number")
          .Stop();
    } else {
      for (size_t i = 0; i < c.shown.size(); ++i) {
        // The subtitle names the element, so the wait also checks the order of the run: "Bb" has
        // to follow "Aa" before the next key is given.
        s.host.WaitFor("Subtitle of " + c.shown[i]).WaitFor("[C]ontinue");
        // Capital and small letters take turns, so a run of two or more elements shows that both
        // are accepted.
        s.host.Snapshot("e" + std::to_string(i)).Type(i % 2 ? "c" : "C");
      }
      s.host.WaitFor("Sequential Study").Stop();  // after the last, "C" leads to the study menu
    }
    RunResult r = RunWith(s, table);
    ASSERT_EQ(r.kind, RunResult::Stopped) << c.start << r.message;
    for (size_t i = 0; i < c.shown.size(); ++i) {
      // Names of two letters are centred at column 39, as (80 - 2) / 2 gives.
      EXPECT_EQ(s.host.snapshot("e" + std::to_string(i)).Text(3, 39, 2), c.shown[i]) << c.start;
    }
    if (c.error) {
      EXPECT_EQ(s.host.snapshot("error").Text(12, 19, 42),
                "Data entry error!!!  Please re-enter data.");
    }
  }
}

TEST(Study, TheContinuePromptAndF10StartingTheRunOver) {
  Session s;
  ToStudyMenu(s.host);
  s.host.Type("1").WaitFor("Number of Elements").Type("1").WaitFor("[C]ontinue").Type("c");
  // F10 is pressed at the second element. After a refusal the run begins again at its first, so
  // hydrogen has to appear and not helium. The element screen reached through find behaves
  // otherwise and draws the same element again.
  s.host.WaitFor("Helium").Snapshot("second").F10().WaitFor("E X I T I N G").Type("N");
  s.host.WaitFor("[C]ontinue").Snapshot("again").Type("r").WaitFor("Sequential Study").Stop();
  RunResult r = RunWith(s);
  ASSERT_EQ(r.kind, RunResult::Stopped) << r.message;
  const host::Screen& second = s.host.snapshot("second");
  EXPECT_EQ(second.Text(23, 17, 49), "[C]ontinue with study or  [R]eturn to study menu.");
  // These are the brackets of "[C]" and "[R]". The letter between them stays steady, as the next
  // check shows.
  for (int col : {17, 19, 43, 45}) EXPECT_EQ(second.Attr(23, col), kBlinking) << col;
  EXPECT_EQ(second.Attr(23, 18), kNormal);
  EXPECT_EQ(second.Text(24, 68, 13), "[F10] to QUIT");
  EXPECT_EQ(s.host.snapshot("again").Text(3, 36, 8), "Hydrogen");  // the run's first element
}

TEST(Study, SelectRangeChecksBothNumbers) {
  struct Case {
    std::string low, high;
    bool accepted;
  };
  // The lowest number must be at least 1 and below 118, and the highest above the lowest and at
  // most 118. So "3" with "3" is refused and "117" with "118" is just accepted. "2.5" passes, as
  // fractions are allowed. An empty lowest number is an error, while an empty highest number goes
  // back to the study menu without one.
  const std::vector<Case> cases = {
      {"3", "3", false},  {"3", "4", true},     {"0", "", false},  {"", "", false},
      {"118", "", false}, {"117", "118", true}, {"5", "4", false}, {"5", "119", false},
      {"2.5", "7", true}, {"12abc", "", false}, {"3", "", false},
  };
  for (const Case& c : cases) {
    Session s;
    ToStudyMenu(s.host);
    s.host.Type("2").WaitFor("Select the lowest").Type(c.low).Enter();
    // The question here is stricter than find by number, where "26abc" is taken as 26.
    if (c.low == "12abc") {
      s.host.WaitFor("Redo from start").Stop();  // the typed entry itself asks again
    } else {
      // This covers just the refused lowest numbers in the table above. A new case with another
      // one, such as 119, has to be added here, or the script will wait for a second question that
      // does not come.
      const bool low_ok = !c.low.empty() && c.low != "0" && c.low != "118";
      if (low_ok) s.host.WaitFor("Select highest").Type(c.high).Enter();
      if (low_ok && c.high.empty()) {
        s.host.WaitFor("Sequential Study").Stop();  // an empty highest number leaves at once
      } else {
        s.host.WaitFor(c.accepted ? "ELECTRON" : "Data entry error!!!").Stop();
      }
    }
    RunResult r = RunWith(s);
    EXPECT_EQ(r.kind, RunResult::Stopped) << c.low << "/" << c.high << r.message;
  }
}

TEST(Study, RangeScreenAndEscapeFromItsErrorScreen) {
  Session s;
  ToStudyMenu(s.host);
  s.host.Type("2").WaitFor("Select the lowest").Snapshot("low").Type("5").Enter();
  s.host.WaitFor("Select highest").Snapshot("high").Type("5").Enter();
  s.host.WaitFor("Data entry error!!!").WaitFor("Press any key").Snapshot("error");
  // Esc at the error screen goes back to the study menu and does not ask for the numbers again.
  s.host.Esc().WaitFor("Sequential Study").Stop();
  RunResult r = RunWith(s);
  ASSERT_EQ(r.kind, RunResult::Stopped) << r.message;
  const host::Screen& low = s.host.snapshot("low");
  EXPECT_EQ(low.Text(3, 25, 23), "Tessivar Periodic Table");
  EXPECT_EQ(low.Text(8, 21, 42), "There are currently  118  elements loaded.");
  EXPECT_EQ(low.Text(10, 18, 46), "Select the lowest atomic number wish to study.");
  EXPECT_EQ(low.Text(14, 38, 2), "? ");
  const host::Screen& high = s.host.snapshot("high");
  EXPECT_EQ(high.Text(16, 18, 47), "Select highest atomic number you wish to study.");
  // The lower bound offered is one more than the lowest number entered, 5 + 1 = 6, so the 5 typed
  // next is just outside it.
  EXPECT_EQ(high.Text(18, 23, 34), "Select a number between 6 and 118 ");
  EXPECT_EQ(high.Text(19, 21, 38), std::string(38, '~'));
  EXPECT_EQ(high.Text(20, 38, 2), "? ");
  const host::Screen& error = s.host.snapshot("error");
  EXPECT_EQ(error.Text(12, 19, 42), "Data entry error!!!  Please re-enter data.");
  EXPECT_EQ(error.Text(23, 26, 30), " Press any key to continue... ");
  EXPECT_EQ(error.Text(24, 1, 13), "[ESC] to PREV");
}

TEST(Study, RandomStudyPicksOnlyFromTheRange) {
  Session s;
  ToStudyMenu(s.host);
  s.host.Type("2")
      .WaitFor("Select the lowest")
      .Type("3")
      .Enter()
      .WaitFor("Select highest")
      .Type("4")
      .Enter();
  std::set<std::string> names;
  for (int i = 0; i < 40; ++i) {
    // The name is read from row 3 while the program waits at the element, since there is no
    // snapshot for the single rounds. The set keeps one entry for each different name.
    s.host.WaitFor("ELECTRON").Call([&] { names.insert(Trimmed(s.host.screen().Row(3))); });
    // The pause changes from round to round, from 0 up to 0.06, so the picks do not all fall at
    // the same point of the clock.
    s.host.Idle(0.01 * (i % 7)).Type("x").WaitFor("Study another element?");
    if (i == 0) s.host.Snapshot("question");
    s.host.Type("y");
  }
  // After forty rounds answered with "y", one more element is shown and "n" leads back to the
  // study menu.
  s.host.WaitFor("ELECTRON")
      .Type("x")
      .WaitFor("Study another")
      .Type("n")
      .WaitFor("Sequential Study")
      .Stop();
  RunResult r = RunWith(s);
  ASSERT_EQ(r.kind, RunResult::Stopped) << r.message;
  // The sets must be equal: both ends of the range, 3 for lithium and 4 for beryllium, have to
  // turn up, and nothing else may.
  EXPECT_EQ(names, (std::set<std::string>{"Lithium", "Beryllium"}));
  const host::Screen& q = s.host.snapshot("question");
  EXPECT_EQ(q.Text(10, 24, 23), "Tessivar Periodic Table");
  EXPECT_EQ(q.Text(13, 26, 32), "Study another element? ([Y]/[N])");
  // The brackets of "[Y]" and "[N]": the first stands at 26 + 24 = 50, after the question and its
  // round bracket.
  for (int col : {50, 52, 54, 56}) EXPECT_EQ(q.Attr(13, col), kBlinking);
  EXPECT_EQ(q.Text(15, 29, 21), "Random Study Function");
  EXPECT_EQ(q.Text(17, 25, 29), "Select the option you desire.");
}

TEST(Study, RandomPickIsUniformOverTheWholeRange) {
  Session s;
  // The program itself is not run here. The range is set directly in the globals that RandomPick
  // reads, and the Session supplies the machine with its timer.
  RangeLow = 3;
  RangeHigh = 4;
  std::set<float> seen;
  for (int i = 0; i < 200; ++i) {
    // The clock is moved on to the next timer tick before each pick, so no two picks are made at
    // the same clock reading.
    s.machine().WaitUntil(s.machine().timer().NextTickAt(), host::WaitReason::Clock);
    const float pick = RandomPick();
    // Comparing with exact values also shows that the pick is a whole number, although it is
    // returned as a float.
    EXPECT_TRUE(pick == 3 || pick == 4) << pick;
    seen.insert(pick);
  }
  // Both ends of the range have to come up within the 200 picks.
  EXPECT_EQ(seen.size(), 2u);
  RangeLow = 1;
  RangeHigh = 118;
  // Over the wide range only the bounds are checked, since 500 picks among 118 numbers need not
  // bring up all of them.
  for (int i = 0; i < 500; ++i) {
    s.machine().WaitUntil(s.machine().timer().NextTickAt(), host::WaitReason::Clock);
    const float pick = RandomPick();
    EXPECT_GE(pick, 1);
    EXPECT_LE(pick, 118);
  }
}

}  // namespace
