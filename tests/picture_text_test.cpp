// The pictures as text, for terminals that show only cells: the renditions drawn from the
// element records, and the programs showing them in a real terminal (tmux).
#include "shipped/picture_text.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <map>
#include <thread>

#include "host/png_file.h"
#include "host/psf_font.h"
#include "korvane/korvane.h"
#include "shipped/element_source.h"
#include "shipped/picture_art.h"
#include "tests/support/korvane_session.h"
#include "tests/support/pty.h"
#include "tests/support/tmux.h"

using namespace testing_support;

namespace {

std::vector<ElementRecord> AllRecords() {
  return ReadElementSource(std::string(TESSIVAR_SOURCE_DIR) + "/shipped/elements.csv");
}

// Three elements in known places: each cell its number over its symbol, in its family's
// look, and nothing where no element of the table is.
TEST(PictureText, CellsOfASmallTable) {
  std::vector<ElementRecord> records(3);
  records[0].number = 1, records[0].symbol = "H", records[0].category = "Nonmetal";
  records[1].number = 26, records[1].symbol = "Fe", records[1].category = "Transition metal";
  records[2].number = 92, records[2].symbol = "U", records[2].category = "Actinide";
  struct Cell {
    int row, col;
    const char *number, *symbol;
    uint8_t colour, mono;  // the attributes in 16 colours and in two
  };
  const Cell cells[] = {{2, 5, "1  ", "H  ", 0xA0, 0x07},     // black on light green
                        {8, 33, "26 ", "Fe ", 0x90, 0x07},    // black on light blue
                        {19, 25, "92 ", "U  ", 0x5F, 0x0F}};  // white on magenta
  for (int colours : {16, 2}) {
    SCOPED_TRACE(colours);
    const TextScreen s = PeriodicTableText(350, colours, records);
    for (const Cell& c : cells) {
      EXPECT_EQ(s.Text(c.row, c.col, 3), c.number);
      EXPECT_EQ(s.Text(c.row + 1, c.col, 3), c.symbol);
      const uint8_t want = colours == 16 ? c.colour : c.mono;
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s.Attr(c.row, c.col + i), want) << c.symbol;
        EXPECT_EQ(s.Attr(c.row + 1, c.col + i), want) << c.symbol;
      }
    }
    EXPECT_EQ(s.Text(2, 73, 3), "   ");  // no helium in this table
    EXPECT_EQ(s.Text(1, 26, 30), "Periodic Table of the Elements");
    EXPECT_EQ(s.Text(2, 17, 13), "Alkali metals");
    EXPECT_EQ(s.Attr(2, 14), FamilyTextAttr("Alkali metal", colours));
    EXPECT_EQ(s.Text(12, 13, 3), "57-");
    EXPECT_EQ(s.Text(19, 6, 6), "89-103");
  }
}

// The whole table pinned by anchors written down from the periodic table itself: the ends
// of every period, each block's first and last group, both f-rows and the placeholders
// that stand for them. A cell's number is on the row of its period (2, 4, ... 14; the
// lanthanides 17, the actinides 19), in the column of its group (group g at 4 g + 1).
TEST(PictureText, TheTableAtItsAnchorCells) {
  struct Anchor {
    const char* number;
    const char* symbol;
    int row, col;
  };
  const Anchor anchors[] = {
      {"1  ", "H  ", 2, 5},   {"2  ", "He ", 2, 73},  {"3  ", "Li ", 4, 5},
      {"4  ", "Be ", 4, 9},   {"5  ", "B  ", 4, 53},  {"10 ", "Ne ", 4, 73},
      {"11 ", "Na ", 6, 5},   {"13 ", "Al ", 6, 53},  {"18 ", "Ar ", 6, 73},
      {"19 ", "K  ", 8, 5},   {"21 ", "Sc ", 8, 13},  {"30 ", "Zn ", 8, 49},
      {"31 ", "Ga ", 8, 53},  {"36 ", "Kr ", 8, 73},  {"37 ", "Rb ", 10, 5},
      {"54 ", "Xe ", 10, 73}, {"55 ", "Cs ", 12, 5},  {"56 ", "Ba ", 12, 9},
      {"72 ", "Hf ", 12, 17}, {"80 ", "Hg ", 12, 49}, {"86 ", "Rn ", 12, 73},
      {"87 ", "Fr ", 14, 5},  {"88 ", "Ra ", 14, 9},  {"104", "Rf ", 14, 17},
      {"118", "Og ", 14, 73}, {"57 ", "La ", 17, 13}, {"71 ", "Lu ", 17, 69},
      {"89 ", "Ac ", 19, 13}, {"103", "Lr ", 19, 69},
  };
  const TextScreen s = PeriodicTableText(350, 16, AllRecords());
  for (const Anchor& a : anchors) {
    EXPECT_EQ(s.Text(a.row, a.col, 3), a.number) << a.symbol;
    EXPECT_EQ(s.Text(a.row + 1, a.col, 3), a.symbol) << a.symbol;
  }
  EXPECT_EQ(s.Text(12, 13, 3), "57-");  // group 3 of periods 6 and 7: the f-rows below
  EXPECT_EQ(s.Text(14, 13, 3), "89-");
}

// The cells of the pane as the picture shows them, for every element of the table: its
// number and symbol where its group and period put it, in the look the legend gives its
// family.
void ExpectTableInPane(Tmux& tmux, const std::vector<ElementRecord>& records, bool colour) {
  const auto cells = tmux.Cells();
  auto text = [&](int row, int col, int n) {
    std::string t;
    for (int i = 0; i < n; ++i) t += cells[size_t(row - 1)][size_t(col - 1 + i)].ch;
    return t;
  };
  std::map<std::string, PaneCell> legend;
  for (int i = 0; i < 10; ++i) {
    const int row = 2 + i % 5, col = 14 + (i / 5) * 21;
    legend[FamilyLabels()[size_t(i)].first] = cells[size_t(row - 1)][size_t(col - 1)];
    EXPECT_EQ(text(row, col + 3, int(FamilyLabels()[size_t(i)].second.size())),
              FamilyLabels()[size_t(i)].second);
  }
  int placed = 0;
  for (const ElementRecord& r : records) {
    int row = 0, col = 0;
    ASSERT_TRUE(TextCellPlace(r.number, row, col));
    std::string number = std::to_string(r.number), symbol = r.symbol;
    number.resize(3, ' ');
    symbol.resize(3, ' ');
    EXPECT_EQ(text(row, col, 3), number) << r.symbol;
    EXPECT_EQ(text(row + 1, col, 3), symbol) << r.symbol;
    // In colour the legend's swatch is a blank in the family's colour: its background is
    // what is seen; in two colours its sample text shows the whole look.
    const PaneCell& look = cells[size_t(row)][size_t(col - 1)];
    const PaneCell& key = legend.at(r.category);
    EXPECT_TRUE(colour ? look.bg == key.bg : look.SameLook(key))
        << r.symbol << ": " << look.fg << "/" << look.bg << " against the legend's "
        << legend.at(r.category).fg << "/" << legend.at(r.category).bg;
    ++placed;
  }
  EXPECT_EQ(placed, 118);
}

struct Variant {
  std::string adapter;
  bool colour;
};

// Main menu 4 in tmux, which has no pixels: the text rendition, until a key brings the
// menu back as before.
TEST(PictureText, ThePeriodicTableInATerminalOfCells) {
  const std::vector<ElementRecord> records = AllRecords();
  for (const Variant& v : {Variant{"vga", true}, Variant{"cga", false}}) {
    SCOPED_TRACE(v.adapter);
    KorvaneInTmux korvane("TESSIVAR_ADAPTER=" + v.adapter + " ");
    korvane.ToMenu();
    Tmux& tmux = *korvane.tmux;
    tmux.SendText("4");
    ASSERT_TRUE(tmux.WaitFor("Periodic Table of the Elements")) << tmux.Capture();
    ASSERT_TRUE(tmux.WaitFor("Lr")) << tmux.Capture();
    ExpectTableInPane(tmux, records, v.colour);
    if (v.colour) {
      // The families differ in colour, as the picture's legend has them.
      const auto cells = tmux.Cells();
      EXPECT_FALSE(cells[7][4].SameLook(cells[7][8]));  // K and Ca
      if (const char* out = std::getenv("TESSIVAR_SAVE_PANE")) {
        std::FILE* f = std::fopen(out, "w");
        std::fputs(tmux.Capture().c_str(), f);
        std::fclose(f);
      }
    }
    tmux.SendText("x");
    ASSERT_TRUE(tmux.WaitFor("Beep Sounds are ON")) << tmux.Capture();
    EXPECT_EQ(tmux.Capture().find("Alkali metals"), std::string::npos);
    korvane.Leave();
  }
}

// LUMBRISK's title picture as text: the atom in half blocks, the name in the credits' big
// letters, the picture's subtitle.
TEST(PictureText, TheTitlePictureInATerminalOfCells) {
  TempDir dir;
  testing_support::CopyShippedFiles(dir);
  Tmux tmux(RunDir() + "/lumbrisk" + kAfter, dir.path());
  ASSERT_TRUE(tmux.WaitFor("A study aid for the chemical elements", 10)) << tmux.Capture();
  const std::string shown = tmux.Capture();
  const TextScreen want = TitleText(350, 16);
  for (int row = 18; row <= 21; ++row) {  // the letters' fifth row is for descenders
    EXPECT_NE(tmux.Line(row).find_first_not_of(' '), std::string::npos) << row;
  }
  EXPECT_NE(shown.find("╔═╕ ╔═╕"), std::string::npos) << shown;  // the big letters
  int blocks = 0;
  for (int row = 1; row <= 17; ++row) {
    const std::string line = tmux.Line(row);
    for (const char* b : {"█", "▀", "▄"}) {
      for (size_t at = line.find(b); at != std::string::npos; at = line.find(b, at + 1)) ++blocks;
    }
  }
  EXPECT_GT(blocks, 100);  // the atom
  EXPECT_EQ(want.Text(24, 22, 37), "A study aid for the chemical elements");
}

// KORVANE in a terminal of our own (a pty) that answers the device attributes query as
// `answer` says (nothing for ""), to the picture of main menu 4: what it sent to show it.
std::string PictureOutputWhenTheTerminalAnswers(const std::string& answer) {
  TempDir dir;
  testing_support::CopyShippedFiles(dir);
  int master = -1;
  winsize size{25, 80, 640, 400};
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) return "";
  if (pid == 0) {
    if (::chdir(dir.path().c_str()) != 0) ::_exit(127);
    ::setenv("TERM", "xterm-256color", 1);
    ::unsetenv("TMUX");
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string program = RunDir() + "/korvane";
    ::execl(program.c_str(), program.c_str(), nullptr);
    ::_exit(127);
  }
  std::string out;
  bool answered = false, menu = false, asked = false;
  size_t picture_from = std::string::npos;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < until) {
    pollfd fd{master, POLLIN, 0};
    if (::poll(&fd, 1, 50) > 0) {
      char buffer[65536];
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, size_t(n));
    }
    auto say = [&](const std::string& bytes) {
      (void)!::write(master, bytes.data(), bytes.size());
    };
    if (!answered && out.find("\x1b[c") != std::string::npos) {
      answered = true;
      if (!answer.empty()) say(answer);
    }
    if (!menu && out.find("The flashing brackets") != std::string::npos) {
      menu = true;
      say("x");
    }
    if (menu && !asked && out.find("Sounds are") != std::string::npos) {
      asked = true;
      picture_from = out.size();
      say("4");
    }
    if (picture_from != std::string::npos && out.size() > picture_from + 2000) {
      // The rest of the picture: read until the terminal hears nothing more for 300 ms.
      char buffer[65536];
      for (ssize_t n; ::poll(&fd, 1, 300) > 0 && (n = ::read(master, buffer, sizeof buffer)) > 0;) {
        out.append(buffer, size_t(n));
      }
      break;
    }
  }
  if (testing_support::SignalProcess(pid, SIGTERM)) ::waitpid(pid, nullptr, 0);
  ::close(master);
  return picture_from == std::string::npos ? "" : out.substr(picture_from);
}

// The terminal is asked before a picture is chosen: sixel where its device attributes have
// a 4 (though its name says xterm), kitty graphics where it answers that query, the text
// rendition where it answers neither.
TEST(PictureText, ThePictureByWhatTheTerminalSays) {
  const std::string sixel = PictureOutputWhenTheTerminalAnswers("\x1b[?63;1;2;4;6;9;15;22c");
  EXPECT_NE(sixel.find("\x1bP"), std::string::npos);
  EXPECT_EQ(sixel.find("Alkali metals"), std::string::npos);
  const std::string kitty = PictureOutputWhenTheTerminalAnswers("\x1b_Gi=31;OK\x1b\\\x1b[?62;22c");
  EXPECT_NE(kitty.find("\x1b_G"), std::string::npos);
  const std::string cells = PictureOutputWhenTheTerminalAnswers("\x1b[?62;22c");
  EXPECT_NE(cells.find("Alkali metals"), std::string::npos);
  EXPECT_EQ(cells.find("\x1bP"), std::string::npos);
}

// TESSIVAR_PICTURES takes auto, text or blocks, and nothing else.
TEST(PictureText, TheSettingIsChecked) {
  TempDir dir;
  testing_support::CopyShippedFiles(dir);
  Tmux tmux("TESSIVAR_PICTURES=pixels " + RunDir() + "/korvane" + kAfter, dir.path());
  ASSERT_TRUE(tmux.WaitFor("EXIT=2")) << tmux.Capture();
  EXPECT_NE(tmux.Capture().find("TESSIVAR_PICTURES=pixels is not a choice"), std::string::npos);
}

// The rendition of the shipped colour picture as the terminal shows it, saved for the
// README (doc/periodic-table-text.png is this test's output).
TEST(PictureText, ARenderingOfTheShippedRendition) {
  testing_support::Session s;
  testing_support::ToMainMenu(s.host);
  s.host.Type("4").Idle(2).Stop();
  s.AddShippedFiles();
  testing_support::RunResult r = s.Run(KorvaneMain);
  ASSERT_EQ(r.kind, testing_support::RunResult::Stopped) << r.message;
  ASSERT_EQ(s.host.pictures().size(), 1u);
  const std::vector<uint8_t>& text = s.host.pictures()[0].text;
  ASSERT_EQ(text.size(), 4000u);
  EXPECT_EQ(text, PeriodicTableText(350, 16, AllRecords()).cells);  // the same, drawn alike
  host::PsfFont font;
  std::string error;
  if (!font.Load("/usr/share/consolefonts/default8x16.psf.gz", error)) GTEST_SKIP() << error;
  host::Frame frame;
  frame.graphics = true;
  frame.picture_text = text.data();
  EXPECT_TRUE(host::WritePng(host::RenderPictureText(frame, font),
                             std::string(TESSIVAR_BUILD_DIR) + "/periodic-table-text.png"));
}

}  // namespace
