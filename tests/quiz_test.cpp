// The quiz: its menu, the three kinds of turn, judging, the sounds and the score.
#include <gtest/gtest.h>

#include "korvane/korvane.h"
#include "korvane/quiz_score.h"
#include "korvane/screen_frame.h"
#include "pc/pc_keys.h"
#include "tests/support/korvane_session.h"

using namespace testing_support;

namespace {

using Tones = std::vector<std::pair<double, double>>;

// Two records of one element: whichever the random pick takes, the answers are the same.
const std::string kIronTwice = FixtureTable({{"Iron", "Fe", 26}, {"Iron", "Fe", 26}});
const std::string kOxygenTwice = FixtureTable({{"Oxygen", "O", 8}, {"Oxygen", "O", 8}});

const Tones kRight = {{100, 5}, {300, 5}};
const Tones kWrong = [] {
  Tones t;
  for (int i = 0; i < 5; ++i) t.insert(t.end(), {{40, 1}, {50, 1}, {40, 1}, {50, 1}});
  return t;
}();

RunResult RunWith(Session& s, const std::string& table) {
  s.dir.Write("Table1bk.chm", Enciphered(table));
  return s.Run(KorvaneMain);
}

// From the start to the first question of quiz kind `kind` over the range 1 to 2.
void ToFirstQuestion(host::HeadlessHost& h, const std::string& kind) {
  ToMainMenu(h);
  h.Type("3").WaitFor("Quiz Data by:").Type(kind).WaitFor("Select the lowest").Type("1").Enter();
  h.WaitFor("Select highest").Type("2").Enter().WaitFor("Element Quiz");
}

// Answers both questions of a turn; the turn screen is kept as "turn".
void Answer(host::HeadlessHost& h, const std::string& first, const std::string& second) {
  h.WaitFor("? ").Type(first).Enter();
  h.Type(second).Enter().WaitFor("Press any key to continue...").Snapshot("turn");
}

struct JudgeCase {
  std::string kind, table, first, second;
  bool first_right, second_right;
};

TEST(Quiz, AnswersAreJudgedAsTheirKindAsks) {
  const std::vector<JudgeCase> cases = {
      {"1", kOxygenTwice, "8", "O", true, true},
      {"1", kOxygenTwice, "08", "o", true, false},
      {"1", kOxygenTwice, "8.0", "O", true, true},
      {"1", kOxygenTwice, "  8", "O", true, true},
      {"1", kOxygenTwice, "eight", "", false, false},
      {"1", kOxygenTwice, "", "O", false, true},
      {"1", kIronTwice, "2 6", "fe", true, false},
      {"1", kIronTwice, "&H1A", "FE", true, false},
      {"2", kIronTwice, "iron", "Fe", true, true},
      {"2", kIronTwice, "IRON", "Fe", true, true},
      {"2", kIronTwice, "  iron  ", "Fe", true, true},
      {"2", kIronTwice, "", "Fe", false, true},
      {"3", kIronTwice, "Iron", "26", true, true},
      {"3", kIronTwice, "irons", "26abc", false, true},
      {"3", kIronTwice, "Fe", "25", false, false},
  };
  for (const JudgeCase& c : cases) {
    Session s;
    ToFirstQuestion(s.host, c.kind);
    s.host.Call([&] { s.host.ClearTones(); });
    Answer(s.host, c.first, c.second);
    s.host.Stop();
    RunResult r = RunWith(s, c.table);
    ASSERT_EQ(r.kind, RunResult::Stopped) << c.first << "/" << c.second << r.message;
    const host::Screen& t = s.host.snapshot("turn");
    const int row1 = c.kind == "1" ? 16 : 14, row2 = c.kind == "1" ? 20 : 19;
    EXPECT_EQ(t.Text(row1, 35, 10) == "CORRECT!!!", c.first_right) << c.kind << " " << c.first;
    EXPECT_EQ(t.Text(row2, 35, 10) == "CORRECT!!!", c.second_right) << c.kind << " " << c.second;
    Tones expected = c.first_right ? kRight : kWrong;
    for (const auto& tone : c.second_right ? kRight : kWrong) expected.push_back(tone);
    EXPECT_EQ(TonesFrom(s.host, 0), expected) << c.first << "/" << c.second;
  }
}

TEST(Quiz, GivenNameTurnCellByCell) {
  Session s;
  ToFirstQuestion(s.host, "1");
  s.host.WaitFor("? ").Snapshot("asked");
  Answer(s.host, "25", "fe");
  s.host.Stop();
  RunResult r = RunWith(s, kIronTwice);
  ASSERT_EQ(r.kind, RunResult::Stopped) << r.message;
  const host::Screen& a = s.host.snapshot("asked");
  EXPECT_EQ(a.Text(1, 36, 8), "Tessivar");
  EXPECT_EQ(a.Text(3, 34, 12), "Element Quiz");
  EXPECT_EQ(a.Text(8, 32, 16), "Element name is:");
  EXPECT_EQ(a.Text(10, 38, 4), "Iron");
  EXPECT_EQ(a.Text(14, 26, 28), "What is the atomic number:? ");
  EXPECT_EQ(a.Row(24), std::string(80, ' '));  // turn screens have no bottom prompts
  const host::Screen& t = s.host.snapshot("turn");
  EXPECT_EQ(t.Text(16, 23, 33), "The correct atomic number is: 26 ");
  EXPECT_EQ(t.Text(18, 26, 30), "What is the atomic symbol:? fe");
  EXPECT_EQ(t.Text(20, 24, 31), "The correct atomic symbol is:Fe");  // no blank before it
  EXPECT_EQ(t.Text(23, 26, 30), " Press any key to continue... ");
  EXPECT_TRUE(t.AttrRun(20, 24, 31, 0x70));
  EXPECT_FALSE(t.cursor_visible);
}

TEST(Quiz, GivenNumberAndGivenSymbolTurnsCellByCell) {
  Session s;
  ToFirstQuestion(s.host, "2");
  s.host.WaitFor("? ").Snapshot("number");
  Answer(s.host, "Gold", "Au");
  s.host.Type("x").WaitFor("ELECTRON").Type("x").WaitFor("Another question").Type("n");
  s.host.WaitFor("Quiz Data by:").Type("3").WaitFor("Select the lowest").Type("1").Enter();
  s.host.WaitFor("Select highest")
      .Type("2")
      .Enter()
      .WaitFor("The element name is:")
      .Snapshot("symbol");
  s.host.WaitFor("? ")
      .Type("Gold")
      .Enter()
      .Type("2 5")
      .Enter()
      .WaitFor("Press any key")
      .Snapshot("symbol turn");
  s.host.Stop();
  RunResult r = RunWith(s, kIronTwice);
  ASSERT_EQ(r.kind, RunResult::Stopped) << r.message;
  const host::Screen& n = s.host.snapshot("number");
  EXPECT_EQ(n.Text(8, 31, 18), "Element number is:");
  EXPECT_EQ(n.Text(9, 37, 5), " 26  ");
  EXPECT_EQ(n.Text(11, 27, 26), "What is the Element name?:");
  EXPECT_EQ(n.Text(12, 34, 3), " ? ");  // the question mark in column 35
  const host::Screen& t = s.host.snapshot("turn");
  const std::string name = "The Correct name is: Iron";
  EXPECT_EQ(t.Text(14, int(CentreColumn(name)), int(name.size())), name);
  EXPECT_EQ(t.Text(16, 27, 26), "What is the atomic symbol:");
  EXPECT_EQ(t.Text(17, 35, 5), " ? Au");  // the question mark in column 36
  const std::string symbol = "The correct atomic symbol is: Fe";
  EXPECT_EQ(t.Text(19, int(CentreColumn(symbol)), int(symbol.size())), symbol);
  const host::Screen& y = s.host.snapshot("symbol");
  EXPECT_EQ(y.Text(8, 30, 21), "The atomic symbol is:");
  EXPECT_EQ(y.Text(9, 39, 3), "Fe ");
  EXPECT_EQ(y.Text(11, 30, 20), "The element name is:");
  EXPECT_EQ(y.Text(12, 38, 2), "? ");
  const host::Screen& yt = s.host.snapshot("symbol turn");
  EXPECT_EQ(yt.Text(16, 27, 26), "What is the atomic number:");
  EXPECT_EQ(yt.Text(17, 38, 5), "? 2 5");
  EXPECT_EQ(yt.Text(19, 24, 34), "The correct atomic number is:  26 ");
}

TEST(Quiz, ARefusedAnswerIsAskedAgainAndCountsOnce) {
  Session s;
  ToFirstQuestion(s.host, "2");
  s.host.WaitFor("? ").Type("Iron,").Enter().WaitFor("Redo from start").Snapshot("redo");
  s.host.Type("iron").Enter().Type("Fe").Enter().WaitFor("Press any key").Type("x");
  s.host.WaitFor("ELECTRON").Type("x").WaitFor("Another question").Snapshot("score").Stop();
  RunResult r = RunWith(s, kIronTwice);
  ASSERT_EQ(r.kind, RunResult::Stopped) << r.message;
  const host::Screen& redo = s.host.snapshot("redo");
  EXPECT_EQ(redo.Text(13, 1, 15), "Redo from start");
  EXPECT_EQ(redo.Text(14, 1, 2), "? ");
  const host::Screen& score = s.host.snapshot("score");
  EXPECT_EQ(score.Text(10, 25, 29), " Your score so far is 100.00%");
  EXPECT_EQ(score.Text(14, 28, 21), " out of  2  questions");
}

// A name in the quiz is right in either of the spellings IUPAC accepts, whichever the
// records hold, and only in those.
TEST(Quiz, EitherSpellingOfANameIsRight) {
  struct Case {
    std::string recorded, symbol, typed;
    int number;
    bool right;
  };
  const std::vector<Case> cases = {{"Sulfur", "S", "sulphur", 16, true},
                                   {"Aluminium", "Al", "ALUMINUM", 13, true},
                                   {"Cesium", "Cs", "caesium", 55, true},
                                   {"Cesium", "Cs", "cessium", 55, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Session s;
    ToFirstQuestion(s.host, "2");
    Answer(s.host, c.typed, c.symbol);
    s.host.Stop();
    RunResult r = RunWith(
        s, FixtureTable({{c.recorded, c.symbol, c.number}, {c.recorded, c.symbol, c.number}}));
    ASSERT_EQ(r.kind, RunResult::Stopped) << r.message;
    EXPECT_EQ(s.host.snapshot("turn").Contains("The Correct name is: " + c.recorded), !c.right);
  }
}

TEST(Quiz, ScoresRunOnUntilTheMenuClearsThem) {
  Session s;
  ToFirstQuestion(s.host, "1");
  Answer(s.host, "26", "Xx");  // 1 of 2
  s.host.Type("x").WaitFor("ELECTRON").Esc().WaitFor("Another question").Snapshot("first");
  s.host.Type("y").WaitFor("Element Quiz");
  Answer(s.host, "0", "Xx");  // 1 of 4
  s.host.Type("x").WaitFor("ELECTRON").Type("x").WaitFor("Another question").Snapshot("second");
  s.host.Type("N")
      .WaitFor("Quiz Data by:")
      .Type("1")
      .WaitFor("Select the lowest")
      .Type("1")
      .Enter();
  s.host.WaitFor("Select highest").Type("2").Enter().WaitFor("Element Quiz");
  Answer(s.host, "x", "Fe");  // 1 of 2 again
  s.host.Type("x").WaitFor("ELECTRON").Type("x").WaitFor("Another question").Snapshot("third");
  s.host.Esc().F10().Type("n").Type("N").WaitFor("Quiz Data by:").Stop();  // only the letters act
  RunResult r = RunWith(s, kIronTwice);
  ASSERT_EQ(r.kind, RunResult::Stopped) << r.message;
  const host::Screen& first = s.host.snapshot("first");
  EXPECT_EQ(first.Text(3, 34, 12), "Element Quiz");
  EXPECT_EQ(first.Text(10, 25, 29), " Your score so far is  50.00%");
  EXPECT_EQ(first.Text(14, 28, 21), " out of  2  questions");
  EXPECT_EQ(first.Text(18, 27, 26), "Another question ([Y]/[N])");
  for (int col : {45, 47, 49, 51}) EXPECT_EQ(first.Attr(18, col), 0xF0) << col;
  EXPECT_EQ(first.Text(22, 29, 25), " Make your selection.... ");
  EXPECT_EQ(s.host.snapshot("second").Text(10, 25, 29), " Your score so far is  25.00%");
  EXPECT_EQ(s.host.snapshot("second").Text(14, 28, 21), " out of  4  questions");
  // The quiz menu, entered again, starts the score anew: 1 of 2, not 2 of 2.
  EXPECT_EQ(s.host.snapshot("third").Text(10, 25, 29), " Your score so far is  50.00%");
  EXPECT_EQ(s.host.snapshot("third").Text(14, 28, 21), " out of  2  questions");
}

TEST(Quiz, AbandoningTheRangeInEveryKindReturnsToTheMenu) {
  for (const std::string kind : {"1", "2", "3"}) {
    Session s;
    ToMainMenu(s.host);
    s.host.Type("3")
        .WaitFor("Quiz Data by:")
        .Type(kind)
        .WaitFor("Select the lowest")
        .Type("1")
        .Enter();
    s.host.WaitFor("Select highest").Enter().WaitFor("Quiz Data by:").Type(kind);
    s.host.WaitFor("Select the lowest").Enter().WaitFor("Data entry error!!!").Esc();
    s.host.WaitFor("Quiz Data by:").Snapshot("menu").Stop();
    RunResult r = RunWith(s, kIronTwice);
    ASSERT_EQ(r.kind, RunResult::Stopped) << kind << r.message;
    EXPECT_FALSE(s.host.has_snapshot("turn"));
  }
}

TEST(Quiz, MenuLayoutAndF10DeclinedShowsItAgainWithItsChirp) {
  Session s;
  ToMainMenu(s.host);
  s.host.Type("3").WaitFor("Quiz Data by:").Snapshot("menu").Call([&] { s.host.ClearTones(); });
  s.host.F10().WaitFor("E X I T I N G").Type("n").WaitFor("Quiz Data by:");
  s.host.Call([&] {
    Tones expected = FiveChirpTones();
    for (const auto& t : MenuChirpTones()) expected.push_back(t);
    EXPECT_EQ(TonesFrom(s.host, 0), expected);
  });
  s.host.Type("4").WaitFor("Beep Sounds are").Stop();
  RunResult r = RunWith(s, kIronTwice);
  ASSERT_EQ(r.kind, RunResult::Stopped) << r.message;
  const host::Screen& m = s.host.snapshot("menu");
  EXPECT_EQ(m.Text(3, 31, 17), "Element Quiz Menu");
  EXPECT_EQ(m.Text(6, 33, 14), "Quiz Data by: ");
  EXPECT_EQ(m.Text(10, 29, 21), "[1.] --> Element Name");
  EXPECT_EQ(m.Text(16, 29, 28), "[4.] --> Return to Main Menu");
  EXPECT_EQ(m.Attr(16, 29), 0xF0);
  EXPECT_EQ(m.Attr(16, 32), 0xF0);
  EXPECT_EQ(m.Text(24, 1, 13), "[ESC] to PREV");
}

TEST(Quiz, SilentWhenBeepsAreOffAndEveryMessageStillShows) {
  Session s;
  ToMainMenu(s.host);
  s.host.Type("s").WaitFor("Beep Sounds are OFF").Call([&] { s.host.ClearTones(); });
  s.host.Type("3")
      .WaitFor("Quiz Data by:")
      .Type("1")
      .WaitFor("Select the lowest")
      .Type("1")
      .Enter();
  s.host.WaitFor("Select highest").Type("2").Enter().WaitFor("Element Quiz");
  Answer(s.host, "26", "xx");
  s.host.Type("x").WaitFor("ELECTRON").Type("x").WaitFor("Another question").Stop();
  RunResult r = RunWith(s, kIronTwice);
  ASSERT_EQ(r.kind, RunResult::Stopped) << r.message;
  EXPECT_TRUE(s.host.tones().empty());
  EXPECT_EQ(s.host.snapshot("turn").Text(16, 35, 10), "CORRECT!!!");
  EXPECT_EQ(s.host.snapshot("turn").Text(20, 24, 31), "The correct atomic symbol is:Fe");
}

TEST(QuizScore, Percentages) {
  const std::vector<std::tuple<float, float, std::string>> cases = {
      {1, 2, " 50.00"}, {0, 2, "  0.00"},  {2, 2, "100.00"}, {1, 6, " 16.67"},
      {5, 6, " 83.33"}, {1, 32, "  3.13"}, {1, 3, " 33.33"}, {2, 3, " 66.67"}};
  for (const auto& [right, asked, text] : cases) {
    const float ratio = right / asked;
    EXPECT_EQ(FormatPercent(ratio * 100), text) << right << "/" << asked;
  }
}

}  // namespace
