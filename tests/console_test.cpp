// The text-mode runtime: writes and the wrap rule, scrolling, numbers, typed entry, keys.
#include "console/console.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>

#include "demo/demo_program.h"
#include "pc/pc_keys.h"
#include "tests/support/session.h"

using namespace console;
using testing_support::RunResult;
using testing_support::Session;

namespace {

// Runs `body` as a program on the headless host and returns the final screen.
host::Screen RunBody(Session& s, const std::function<void()>& body) {
  // The body is wrapped in a lambda that returns 0, so exit code 0 means the body ran to its end.
  // ResetRuntime comes first so that the body does not start from settings left by an earlier
  // program in the same process.
  RunResult r = s.Run([&] {
    ResetRuntime();
    body();
    return 0;
  });
  // An ASSERT_ macro returns without a value and cannot be used in a function that returns one.
  // This check therefore only records the failure, and the caller still gets a screen to compare.
  EXPECT_TRUE(r.exited(0)) << r.message;
  // Present comes before the screen is read, so that the returned picture holds the last writes of
  // the body.
  s.machine().Present();
  return s.host.screen();
}

// One print and where it must end up. Rows and columns count from 1, as Locate takes them, and the
// cursor fields give the position right after the print.
struct WrapCase {
  int row, col;
  std::string text;
  int first_row, first_col;  // where the first character lands
  int cursor_row, cursor_col;
};

// A text that does not fit in the rest of the row starts on the next row instead of being split.
// From column 75 there are 6 cells left, so 8 characters go to row 6 and leave the cursor at
// column 9. From column 73 there are exactly 8, so they stay. Only a text longer than 80 is
// broken: 100 characters give 80 and 20, with the cursor at column 21.
TEST(TextOutput, WrapRule) {
  // 62 characters, while only 49 cells are left from column 32. The text moves down whole and
  // leaves the cursor at column 63.
  const std::string too_large = "Sorry the number is greater than   the existing elements known";
  const std::vector<WrapCase> cases = {
      {5, 1, "abc", 5, 1, 5, 4},
      {5, 75, "abcdefgh", 6, 1, 6, 9},              // does not fit: next row
      {5, 73, "12345678", 5, 73, 6, 1},             // fills the row exactly
      {5, 1, std::string(100, 'x'), 5, 1, 6, 21},   // longer than a row: continues
      {5, 30, std::string(100, 'y'), 6, 1, 7, 21},  // longer than a row, not from column 1
      {3, 32, too_large, 4, 1, 4, 63},
  };
  for (const WrapCase& c : cases) {
    Session s;
    int row = 0, col = 0;
    host::Screen screen = RunBody(s, [&] {
      Color(0, 15);
      ClearScreen();
      Locate(c.row, c.col);
      Print(c.text);
      row = CursorRow();
      col = CursorCol();
    });
    SCOPED_TRACE(c.text);
    EXPECT_EQ(screen.Char(c.first_row, c.first_col), uint8_t(c.text[0]));
    // 81 less the column is the number of cells up to the right edge, 8 from column 73. A longer
    // text is compared only as far as that edge; its remainder is covered by the cursor check.
    EXPECT_EQ(screen.Text(c.first_row, c.first_col, std::min<int>(c.text.size(), 81 - c.first_col)),
              c.text.substr(0, std::min<size_t>(c.text.size(), 81 - c.first_col)));
    // Black on background 15 gives 70h, because the background keeps only its low three bits: 15
    // becomes 7.
    EXPECT_EQ(screen.Attr(c.first_row, c.first_col), 0x70);
    EXPECT_EQ(row, c.cursor_row);
    EXPECT_EQ(col, c.cursor_col);
    // When the text moved down, the rest of the row it was meant for must still be blank, so
    // nothing may be written before the fit is decided.
    if (c.first_row != c.row) {
      EXPECT_EQ(screen.Text(c.row, c.col, 81 - c.col), std::string(81 - c.col, ' '));
    }
  }
}

// Rows 1 to 24 scroll as one view and row 25 stays outside it. The line end after "bottom row"
// moves that text up to row 23 and leaves row 24 for "after". "top row" started on row 1, so it is
// pushed off the screen.
TEST(TextOutput, ScrollingSparesRow25) {
  Session s;
  host::Screen screen = RunBody(s, [] {
    ClearScreen();
    Locate(25, 1);
    Print("status line");
    Locate(1, 1);
    Print("top row");
    Locate(24, 1);
    Print(std::string(80, 'z'));  // fills row 24 exactly: nothing scrolls yet
    Locate(24, 1);
    PrintLine("bottom row");  // the line end scrolls rows 1 to 24
    Print("after");
  });
  EXPECT_EQ(screen.Text(25, 1, 11), "status line");
  EXPECT_EQ(screen.Text(23, 1, 10), "bottom row");
  EXPECT_EQ(screen.Text(24, 1, 5), "after");
  EXPECT_FALSE(screen.Contains("top row"));

  Session t;
  screen = RunBody(t, [] {
    ClearScreen();
    Locate(25, 1);
    Print("status");
    Locate(24, 1);
    // The first 80 characters fill row 24. The 81st needs a new row, which scrolls the full one up
    // to row 23 and lands alone in column 1 of row 24.
    Print(std::string(81, 'w'));  // one character past row 24
  });
  EXPECT_EQ(screen.Text(23, 1, 80), std::string(80, 'w'));
  EXPECT_EQ(screen.Text(24, 1, 2), "w ");
  EXPECT_EQ(screen.Text(25, 1, 6), "status");
}

// ClearView fills its rows with the colour in force at the time of the call, here 70h, while row
// 25 keeps both its text and its older colour 0Ah. Rows 1 and 24, the two ends of the view, are
// sampled.
TEST(TextOutput, ClearViewKeepsRow25AndColours) {
  Session s;
  host::Screen screen = RunBody(s, [] {
    Color(10, 0);
    Locate(25, 3);
    Print("12:00:00 pm");
    Color(0, 15);
    ClearView();
  });
  EXPECT_EQ(screen.Text(25, 3, 11), "12:00:00 pm");
  EXPECT_EQ(screen.Attr(25, 3), 0x0A);
  EXPECT_TRUE(screen.AttrRun(1, 1, 80, 0x70));
  EXPECT_TRUE(screen.AttrRun(24, 1, 80, 0x70));
  // Background 15 shows as 7, 8 as 0; foreground 16 and up blinks.
  EXPECT_EQ(AttributeOf(16, 15), 0xF0);
  // 30 is 16 + 14: the 16 becomes the blink bit 80h and the 14 stays as 0Eh, together 8Eh.
  EXPECT_EQ(AttributeOf(30, 0), 0x8E);
  EXPECT_EQ(AttributeOf(7, 8), 0x07);
  // Background 9 loses its high bit and becomes 1, which gives 10h beside foreground 0Eh.
  EXPECT_EQ(AttributeOf(14, 9), 0x1E);
}

// Each bad call is caught inside the program, so one run tries all three and still ends with code
// 0. The values lie just past the limits: column 0, row 26 and foreground 32.
TEST(TextOutput, InvalidPositionOrColourRaisesIllegalFunctionCall) {
  Session s;
  RunResult r = s.Run([] {
    for (auto bad : std::vector<std::function<void()>>{[] { Locate(3, 0); }, [] { Locate(26, 1); },
                                                       [] { Color(32, 0); }}) {
      try {
        bad();
        // Reached only when the call returned normally. Without this line a missing error would
        // pass unnoticed.
        ADD_FAILURE() << "no error raised";
      } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number, 5);
      }
    }
    return 0;
  });
  EXPECT_TRUE(r.exited(0));
}

// A number is written with a blank or a minus in front and a blank behind. Minus zero loses its
// sign, and a fraction below 1 has no zero before the point. The exponent form starts at 1E+07 and
// is also used for 0.001.
TEST(NumberFormat, Cases) {
  const std::vector<std::pair<float, std::string>> cases = {{8, " 8 "},
                                                            {-2.5f, "-2.5 "},
                                                            {0, " 0 "},
                                                            {-0.0f, " 0 "},
                                                            {135, " 135 "},
                                                            {0.5f, " .5 "},
                                                            {26.5f, " 26.5 "},
                                                            {1e20f, " 1E+20 "},
                                                            {(1.0f / 6.0f) * 100.0f, " 16.666668 "},
                                                            {1000000, " 1000000 "},
                                                            {1e7f, " 1E+07 "},
                                                            {0.001f, " 1E-03 "}};
  for (const auto& [value, text] : cases) EXPECT_EQ(FormatNumber(value), text) << value;
}

// The shortest round-trip digits as the C++ library gives them, for comparison.
std::string LibraryNumber(float value) {
  // Minus zero compares equal to 0, so this assignment removes its sign before signbit is asked
  // below.
  if (value == 0) value = 0;
  const float magnitude = std::fabs(value);
  // Plain digits are used from 0.01 up to, but not including, 10 million, and for zero, which lies
  // below that range.
  const bool plain = magnitude == 0 || (magnitude >= 0.01f && magnitude < 1e7f);
  char digits[64];
  // Without a precision, to_chars gives the fewest digits that read back as the same float.
  const auto result =
      std::to_chars(digits, digits + sizeof digits, magnitude,
                    plain ? std::chars_format::fixed : std::chars_format::scientific);
  std::string text(digits, result.ptr);
  // "0.5" becomes ".5". The size check comes first because a lone "0" has no second character and
  // must stay.
  if (text.size() > 1 && text[0] == '0' && text[1] == '.') text.erase(0, 1);
  for (char& c : text) c = c == 'e' ? 'E' : c;
  return (std::signbit(value) ? "-" : " ") + text + " ";
}

TEST(NumberFormat, TheLibrarysShortestDigitsForEveryKindOfFloat) {
  std::vector<float> values;
  // Powers of two (where the gap below a float is narrower than above) and their neighbours,
  // the limits of the plain range, and floats spread over every exponent.
  for (int e = -149; e <= 127; ++e) {
    const float p = std::ldexp(1.0f, e);
    // Just below the smallest power, 2 to the -149, comes 0, so zero is tested here too, and with
    // a minus sign further down.
    values.insert(values.end(), {p, std::nextafter(p, 0.0f), std::nextafter(p, 1e38f)});
  }
  for (float edge : {0.01f, 1e7f, 16777216.0f, 3.4028235e38f, 1e-45f}) {
    values.insert(values.end(), {edge, std::nextafter(edge, 0.0f), std::nextafter(edge, 1e38f)});
  }
  // Walks the bit patterns of the positive finite floats and stops before 7F800000h, which is
  // infinity. One exponent spans 8388608 patterns, so a step of 99991 takes more than 80 samples
  // from each. The odd step also varies the lowest bits.
  for (uint32_t bits = 1; bits < 0x7F800000u; bits += 99991) {
    float v;
    std::memcpy(&v, &bits, sizeof v);
    values.push_back(v);
  }
  for (float v : values) {
    // ASSERT stops at the first mismatch, which keeps a general fault from printing thousands of
    // lines. Hexfloat shows the exact value that failed.
    ASSERT_EQ(FormatNumber(v), LibraryNumber(v)) << std::hexfloat << v;
    ASSERT_EQ(FormatNumber(-v), LibraryNumber(-v)) << std::hexfloat << v;
  }
}

// Reading takes the longest start of the text that makes a number and gives 0 when there is none.
// Blanks between digits are skipped, so "1 2 . 5" is 12.5. "&" alone means octal, so "&17" is 8 +
// 7. "&HFFFF" comes out as -1, as a signed 16-bit value does. D works like E as the exponent mark,
// and "1e" without exponent digits is just 1.
TEST(NumberReading, Cases) {
  const std::vector<std::pair<std::string, double>> cases = {
      {"8", 8},     {"08", 8},    {"8.0", 8},     {"  8", 8},   {"8  ", 8},  {" 2 6", 26},
      {"2 6", 26},  {"&H1A", 26}, {"&h1a", 26},   {"&O17", 15}, {"&17", 15}, {"&HFFFF", -1},
      {"eight", 0}, {"", 0},      {"26abc", 26},  {"-5", -5},   {"+7", 7},   {"1.5E2", 150},
      {"1D2", 100}, {"1e", 1},    {"2.5", 2.5},   {".5", 0.5},  {"\t3", 3},  {"1 2 . 5", 12.5},
      {"- 4", -4},  {"\n9", 9},   {"1e-1x", 0.1}, {"abc12", 0}};
  for (const auto& [text, value] : cases) EXPECT_DOUBLE_EQ(ReadNumber(text), value) << text;
  EXPECT_TRUE(ReadNumberPrefix("1E999").overflow);
  // The length covers only the two digits. The blank is not counted, because no further digit
  // follows it.
  EXPECT_EQ(ReadNumberPrefix("26 abc").length, 2u);
}

// An empty optional means the entry is refused, which is different from an accepted empty text. A
// comma refuses the line unless it stands inside quotes, and after a closing quote only blanks may
// follow. A missing closing quote is accepted, and a quote that is not the first character is
// ordinary text.
TEST(TypedEntry, TextAndNumberRules) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> text_cases = {
      {"iron", "iron"},
      {"  iron  ", "iron"},
      {"\t iron", "iron"},
      {"Iron,", std::nullopt},
      {"a,b", std::nullopt},
      {"\"Iron, Fe\"", "Iron, Fe"},
      {"\"Iron\"x", std::nullopt},
      {"\"Iron\"  ", "Iron"},
      {"\"abc", "abc"},
      {"", ""},
      {"  ", ""},
      {"say \"hi\"", "say \"hi\""}};
  for (const auto& [line, want] : text_cases) EXPECT_EQ(ParseTextEntry(line), want) << line;

  // Stricter than ReadNumber: the whole line must be a number, so "12abc" is refused here where
  // ReadNumber would take the 12. An empty line counts as 0, and a value too large for the type is
  // refused.
  const std::vector<std::pair<std::string, std::optional<float>>> number_cases = {
      {"", 0.0f},
      {"42", 42.0f},
      {" 42 ", 42.0f},
      {"2 6", 26.0f},
      {"&H1A", 26.0f},
      {"-3.5", -3.5f},
      {"12abc", std::nullopt},
      {"eight", std::nullopt},
      {"1,2", std::nullopt},
      {"\"5\"", std::nullopt},
      {"1E999", std::nullopt}};
  for (const auto& [line, want] : number_cases) EXPECT_EQ(ParseNumberEntry(line), want) << line;
}

TEST(TypedEntry, RedoFromStartOnTheRowsBelow) {
  Session s;
  // The first line is refused for its comma and the second for the x after the closing quote. Only
  // the third is accepted, without its outer blanks.
  s.host.Type("Iron,").Enter().Type("\"Iron\"x").Enter().Type("  iron  ").Enter();
  std::string got;
  host::Screen screen = RunBody(s, [&] {
    ClearScreen();
    Locate(14, 35);
    got = InputText();
  });
  EXPECT_EQ(got, "iron");
  EXPECT_EQ(screen.Text(14, 35, 7), "? Iron,");
  EXPECT_EQ(screen.Text(15, 1, 16), "Redo from start ");
  EXPECT_EQ(screen.Text(16, 1, 9), "? \"Iron\"x");
  EXPECT_EQ(screen.Text(17, 1, 15), "Redo from start");
  // The screen keeps the blanks as they were typed; only the returned text is trimmed.
  EXPECT_EQ(screen.Text(18, 1, 10), "?   iron  ");
  EXPECT_EQ(screen.cursor_row, 19);
}

TEST(TypedEntry, NumberEntryAsksAgainUntilANumber) {
  Session s;
  s.host.Type("12abc").Enter().Enter();
  // Starts at -1 so that the expected 0 can only come from InputNumber, which takes the empty
  // second line as 0.
  float got = -1;
  host::Screen screen = RunBody(s, [&] {
    ClearScreen();
    Locate(14, 38);
    got = InputNumber();
  });
  EXPECT_EQ(got, 0.0f);
  EXPECT_EQ(screen.Text(15, 1, 15), "Redo from start");
  EXPECT_EQ(screen.Text(16, 1, 2), "? ");
}

TEST(TypedEntry, LineEditing) {
  using namespace pc::key;
  Session s;
  // Two steps left put the cursor on b, and X is inserted there: "aXbc". End and Backspace remove
  // the c, Home and Del remove the a, and "Xb" is left.
  s.host.Type("abc").Key(kLeft).Key(kLeft).Type("X").Key(kEnd).Key(kBackspace).Key(kHome).Key(kDel);
  s.host.Enter();
  // Esc drops the whole line typed so far, and typing goes on in the same entry.
  s.host.Type("gone").Esc().Type("kept").Enter();
  std::string first, second;
  host::Screen screen = RunBody(s, [&] {
    ClearScreen();
    Locate(3, 1);
    first = InputText();
    second = InputText();
  });
  EXPECT_EQ(first, "Xb");
  // The two blanks at the end show that the cells of the removed characters were cleared as well.
  EXPECT_EQ(screen.Text(3, 1, 6), "? Xb  ");
  EXPECT_EQ(second, "kept");
  EXPECT_EQ(screen.Text(4, 1, 8), "? kept  ");
}

TEST(TypedEntry, LongLinesAreCutAt255AndWrap) {
  Session s;
  s.host.Type(std::string(300, 'q')).Enter();
  std::string got;
  host::Screen screen = RunBody(s, [&] {
    ClearScreen();
    Locate(23, 1);
    got = InputText();
  });
  EXPECT_EQ(got, std::string(255, 'q'));
  // "? " and 255 characters take four rows; the view scrolled to make room for them.
  EXPECT_EQ(screen.Text(20, 1, 4), "? qq");
  // 257 cells make three full rows and 17 more. Starting on row 23, the entry scrolls the view
  // twice to fit and once more for Enter, so the prompt ends on row 20 and the remainder on row
  // 23.
  EXPECT_EQ(screen.Text(23, 1, 17), std::string(17, 'q'));
  // The cell after the last accepted character is blank, so the characters beyond 255 were not
  // shown either.
  EXPECT_EQ(screen.Char(23, 18), ' ');
}

// A key word holds the scan code in its high byte and the character in its low byte. When the low
// byte is 0, or is E0h beside a scan code, the text is a zero byte followed by the scan code. E0h
// with scan code 0 is a typed character.
TEST(Keys, ReadForms) {
  EXPECT_EQ(KeyText(0x1E61), "a");
  EXPECT_EQ(KeyText(pc::key::kEnter), "\r");
  EXPECT_EQ(KeyText(pc::key::kEsc), "\x1b");
  // The length is given because the text begins with a zero byte, where a plain string literal
  // would end at once.
  EXPECT_EQ(KeyText(pc::key::F(10)), std::string("\0D", 2));  // F10: 0 and 68
  EXPECT_EQ(KeyText(0x48E0), std::string("\0H", 2));          // grey Up arrow
  EXPECT_EQ(KeyText(0x00E0), "\xE0");                         // typed CP437 alpha
  EXPECT_EQ(KeyText(0x1910), "\x10");                         // Ctrl+P

  Session s;
  s.host.TypeAhead({0x1E61, pc::key::F(10)});
  std::vector<std::string> keys;
  RunBody(s, [&] {
    for (int i = 0; i < 3; ++i) keys.push_back(InKey());
  });
  // The keys come one per read; the read waits for nothing.
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0], "");
  EXPECT_EQ(keys[1], "a");
  EXPECT_EQ(keys[2], std::string("\0D", 2));
}

// The runtime demo on the headless host: its panels, a typed entry, keys, a tone and the
// clock that the tick writes into row 25.
TEST(Demo, AllOfTheRuntimeTogether) {
  Session s;
  // The x is taken back before the last letter, so the name is "Ada" and the demo must count 3
  // characters, not 4.
  s.host.WaitFor("Your name?").Snapshot("start").Type("Adx").Key(pc::key::kBackspace);
  s.host.Type("a").Enter().WaitFor("Hello, Ada!").Key(pc::key::F(10)).WaitFor("scan code 68");
  s.host.Type("t").WaitFor("2500 Hz").Idle(2).Snapshot("later").Esc();
  RunResult r = s.Run(DemoMain);
  ASSERT_TRUE(r.exited(0)) << r.message;
  const host::Screen& start = s.host.snapshot("start");
  EXPECT_EQ(start.Text(1, 28, 21), "Tessivar runtime demo");
  EXPECT_EQ(start.Char(4, 40), 0x00);  // the code page from byte 0, in video memory as it is
  EXPECT_EQ(start.Char(4, 41), 0x01);
  // The 256 codes stand in 8 rows of 32, so the last one is at row 4 + 7 and column 40 + 31.
  EXPECT_EQ(start.Char(11, 71), 0xFF);
  EXPECT_EQ(start.Attr(13, 3), 0xF0);  // the blinking bracket
  EXPECT_EQ(start.Text(25, 3, 8), "10:30:00");
  EXPECT_EQ(s.host.snapshot("later").Text(17, 3, 35), "Hello, Ada! You typed 3 characters.");
  const std::string later = s.host.snapshot("later").Text(25, 3, 8);
  EXPECT_NE(later, "10:30:00");  // the clock moved on
  // Exactly one tone in the whole run, and the size is asserted before element 0 is read.
  ASSERT_EQ(s.host.tones().size(), 1u);
  EXPECT_EQ(s.host.tones()[0].hz, 2500);
  EXPECT_DOUBLE_EQ(s.host.tones()[0].ticks, 9.1);
}

}  // namespace
