// The settings as one table: each is told of in --help, the manual page and the guide's table
// of settings, with every choice it has; and a value that is none of its choices is refused
// the same way for each, before anything is made, with exit status 2.
#include "host/settings.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "pc/adapter.h"
#include "tests/support/session.h"

namespace {

std::string Source(const std::string& name) {
  std::ifstream in(std::string(TESSIVAR_SOURCE_DIR) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The part of `text` from `from` up to the next of the settings (or 1200 characters).
std::string Part(const std::string& text, const std::string& from) {
  const size_t at = text.find(from);
  if (at == std::string::npos) return "";
  size_t end = text.size();
  for (const host::Setting& s : host::Settings()) {
    const size_t next = text.find(s.name, at + from.size());
    if (next != std::string::npos && s.name != from) end = std::min(end, next);
  }
  return text.substr(at, std::min(end - at, size_t(1200)));
}

TEST(Settings, EachIsToldOfWithItsChoicesWhereverSettingsAre) {
  const std::string readme = Source("doc/guide.md"), help = Source("scripts/tessivar.in"),
                    manual = Source("doc/tessivar.6");
  for (const host::Setting& s : host::Settings()) {
    SCOPED_TRACE(s.name);
    std::string row = Part(readme, std::string("| `") + s.name + "` |");
    row = row.substr(0, row.find('\n'));
    const std::string in_help = Part(help, std::string("  ") + s.name);
    const std::string in_manual = Part(manual, s.name);
    EXPECT_FALSE(row.empty()) << "the guide's table";
    EXPECT_FALSE(in_help.empty()) << "--help";
    EXPECT_FALSE(in_manual.empty()) << "the manual page";
    for (const char* choice : s.choices) {
      EXPECT_NE(row.find(std::string("`") + choice + "`"), std::string::npos)
          << choice << ": " << row;
      EXPECT_NE(in_help.find(choice), std::string::npos) << choice << " in --help";
      EXPECT_NE(in_manual.find(choice), std::string::npos) << choice << " in the manual page";
    }
  }
}

// The adapters the table offers are the virtual PC's, in its order.
// The other way: every choice the guide's table names is one the table has (a choice taken
// out of the table, or misspelt there, would be refused while the guide offers it); and the
// page's choices in its address (?blink=, ?palette=, ?quiz=) are the table's.
TEST(Settings, EveryChoiceToldOfIsInTheTable) {
  const std::string readme = Source("doc/guide.md"), page = Source("web/page.js");
  for (const host::Setting& s : host::Settings()) {
    if (s.choices.empty()) continue;
    SCOPED_TRACE(s.name);
    std::string row = Part(readme, std::string("| `") + s.name + "` |");
    row = row.substr(0, row.find('\n'));
    row = row.substr(row.find('|', 2));  // after the name
    std::vector<std::string> told;
    for (size_t at = row.find('`'); at != std::string::npos; at = row.find('`', at)) {
      const size_t end = row.find('`', at + 1);
      if (end == std::string::npos) break;
      const std::string word = row.substr(at + 1, end - at - 1);
      if (word.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789+-") == std::string::npos) {
        told.push_back(word);
      }
      at = end + 1;
    }
    EXPECT_EQ(told.size(), s.choices.size()) << row;
    for (const std::string& word : told) {
      EXPECT_TRUE(
          std::any_of(s.choices.begin(), s.choices.end(), [&](const char* c) { return word == c; }))
          << word << " is told of but is not a choice";
    }
  }
  const std::pair<const char*, const char*> in_the_address[] = {
      {"blink", "TESSIVAR_BLINK"}, {"palette", "TESSIVAR_PALETTE"}, {"quiz", "TESSIVAR_QUIZ"}};
  for (const auto& [parameter, name] : in_the_address) {
    for (const host::Setting& s : host::Settings()) {
      if (std::string(s.name) != name) continue;
      std::string list;
      for (const char* c : s.choices) list += (list.empty() ? "'" : ", '") + std::string(c) + "'";
      EXPECT_NE(page.find(std::string(parameter) + ": [" + list + "]"), std::string::npos)
          << parameter << " in web/page.js: [" << list << "]";
    }
  }
}

TEST(Settings, TheAdaptersAreThePcs) {
  for (const host::Setting& s : host::Settings()) {
    if (std::string(s.name) != "TESSIVAR_ADAPTER") continue;
    std::string names;
    for (const char* choice : s.choices) names += (names.empty() ? "" : ", ") + std::string(choice);
    EXPECT_EQ(names, pc::AdapterNames());
  }
}

// A reader takes the table's choices by their place, and holds to the table: one that handles a
// choice the table lacks, or lacks one it offers, is a fault of the code and says so at once.
TEST(Settings, EachReaderHoldsToTheTable) {
  struct Case {
    const char* value;
    int choice;
  };
  for (const Case& c :
       {Case{nullptr, 0}, {"", 0}, {"on", 0}, {"off", 1}, {"OFF", -1}, {"xyz", -1}}) {
    if (c.value) {
      ::setenv("TESSIVAR_BLINK", c.value, 1);
    } else {
      ::unsetenv("TESSIVAR_BLINK");
    }
    std::string error;
    EXPECT_EQ(host::Choice("TESSIVAR_BLINK", {"on", "off"}, error), c.choice) << c.value;
    EXPECT_EQ(error.empty(), c.choice >= 0) << error;
  }
  ::unsetenv("TESSIVAR_BLINK");
  std::string error;
  EXPECT_THROW(host::Choice("TESSIVAR_BLINK", {"on"}, error), std::logic_error);
  EXPECT_THROW(host::Choice("TESSIVAR_BLINK", {"on", "off", "sometimes"}, error), std::logic_error);
  EXPECT_THROW(host::Choice("TESSIVAR_BLINK", {"off", "on"}, error), std::logic_error);
  EXPECT_THROW(host::Choice("TESSIVAR_BLINKING", {"on", "off"}, error), std::logic_error);
}

TEST(Settings, AValueThatIsNoneOfTheChoicesIsRefused) {
  for (const host::Setting& s : host::Settings()) {
    if (s.choices.empty()) continue;
    SCOPED_TRACE(s.name);
    testing_support::TempDir dir;
    const std::string command = "cd " + dir.path() + " && " + s.name +
                                "=xyz TESSIVAR_RECORD=" + dir.File("record.sqlite3") + " " +
                                testing_support::RunDir() + "/korvane >out 2>&1 </dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    const std::string said = dir.Read("out");
    EXPECT_EQ(said.substr(0, said.find(';')),
              std::string("tessivar: ") + s.name + "=xyz is not a choice")
        << said;
    EXPECT_NE(said.find(std::string("use ") + s.choices[0]), std::string::npos) << said;
    EXPECT_FALSE(dir.Exists("record.sqlite3"));
  }
}

// What a refused value or a path is shown as: control characters written out (an escape that
// would set the terminal's title, C1's CSI in UTF-8, DEL) and bytes that are not UTF-8, letters
// of any script as they are, a long value cut with its length; and the refusal of a setting
// shows it so.
TEST(Settings, ValuesAreShownEscapedAndCut) {
  struct Case {
    std::string value, shown;
  };
  const Case cases[] = {
      {"\x1b]2;X\x07", "\\x1B]2;X\\x07"},
      {"a\nb\x7f", "a\\x0Ab\\x7F"},
      {"\xc2\x9b"
       "31m",
       "\\x9B"
       "31m"},
      {"Wasserstoff-\xc3\xa9", "Wasserstoff-\xc3\xa9"},
      // Bytes that are not UTF-8: a lone CSI of an 8-bit terminal, Latin-1, an overlong NUL,
      // a surrogate, a character cut short.
      {"\x9b"
       "2J",
       "\\x9B"
       "2J"},
      {"caf\xe9", "caf\\xE9"},
      {"\xc0\x80", "\\xC0\\x80"},
      {"\xed\xa0\x80", "\\xED\\xA0\\x80"},
      {"\xe2\x82", "\\xE2\\x82"},
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
      {std::string(100000, 'x'), std::string(120, 'x') + "... (100000 bytes)"},
      {std::string(119, 'x') + "\xc3\xa9y", std::string(119, 'x') + "\xc3\xa9... (122 bytes)"},
  };
  for (const Case& c : cases) EXPECT_EQ(host::Printable(c.value), c.shown) << c.value.size();

  testing_support::TempDir dir;
  const std::string command = "cd " + dir.path() +
                              " && TESSIVAR_PALETTE=\"$(printf '\\033]2;X\\007')\" " +
                              testing_support::RunDir() + "/korvane >out 2>&1 </dev/null";
  ASSERT_EQ(WEXITSTATUS(std::system(command.c_str())), 2);
  const std::string said = dir.Read("out");
  EXPECT_EQ(said.substr(0, said.find("; use")),
            "tessivar: TESSIVAR_PALETTE=\\x1B]2;X\\x07 is not a choice")
      << said;
}

}  // namespace
