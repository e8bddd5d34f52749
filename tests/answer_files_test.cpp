// Files of answers: a CSV as the program writes it read back whole; a file that is not one
// refused line by line; one learner's answers from two devices added to one record, each
// answer once, as if every answer had been given in one place; a class's files counted as a
// teacher counts them by hand.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <set>

#include "record/answer_csv.h"
#include "record/answer_log.h"
#include "record/calendar.h"
#include "record/class_view.h"
#include "record/store.h"
#include "tests/support/record_fixtures.h"
#include "tests/support/session.h"

using namespace testing_support;

namespace {

using record::AnswerRow;

constexpr int64_t kHour = 3600;

AnswerRow Row(int64_t at, int number, const char* symbol, const char* name, const char* given,
              const char* asked, const std::string& answer, bool right) {
  return {at, number, symbol, name, given, asked, answer, right};
}

// A turn given the name: its number and its symbol asked.
std::vector<AnswerRow> Turn(int64_t at, int number, const char* symbol, const char* name,
                            bool number_right, bool symbol_right) {
  return {Row(at, number, symbol, name, "name", "number",
              number_right ? std::to_string(number) : "0", number_right),
          Row(at + 3, number, symbol, name, "name", "symbol", symbol_right ? symbol : "Xx",
              symbol_right)};
}

std::vector<AnswerRow> Join(std::initializer_list<std::vector<AnswerRow>> parts) {
  std::vector<AnswerRow> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

std::string Csv(const std::vector<AnswerRow>& rows) {
  return record::AnswersCsv(rows);
}

// The same answers, field by field.
void ExpectSameAnswers(const std::vector<AnswerRow>& a, const std::vector<AnswerRow>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].at, b[i].at) << i;
    EXPECT_EQ(a[i].number, b[i].number) << i;
    EXPECT_EQ(a[i].symbol + a[i].name + a[i].given + a[i].asked,
              b[i].symbol + b[i].name + b[i].given + b[i].asked)
        << i;
    EXPECT_EQ(a[i].answer, b[i].answer) << i;
    EXPECT_EQ(a[i].right, b[i].right) << i;
  }
}

TEST(AnswerFiles, WhatTheCsvWritesComesBackWhole) {
  const int64_t t = record::Now() - kDay;
  const std::vector<AnswerRow> rows = {
      Row(t, 26, "Fe", "Iron", "name", "number", "26", true),
      Row(t + 1, 26, "Fe", "Iron", "name", "symbol", "Fx, \"y\"", false),
      Row(t + 2, 8, "O", "Oxygen", "number", "name", "=HYPERLINK(\"x\")", false),
      Row(t + 3, 8, "O", "Oxygen", "number", "symbol", "-1", false),
      Row(t + 4, 1, "", "", "symbol", "name", "line\r\nbreak", false),  // an old record's row
      Row(t + 5, 118, "Og", "Oganesson", "symbol", "number", "", false),
  };
  const std::string csv = Csv(rows);
  const record::CsvAnswers read = record::ReadAnswersCsv(csv);
  EXPECT_EQ(read.fault_count, 0) << (read.faults.empty() ? "" : read.faults[0].reason);
  ExpectSameAnswers(read.rows, rows);
  // In pieces of any size, with LF line ends, with a byte-order mark and no last line end.
  std::string lf;
  for (char c : csv) {
    if (c != '\r' || lf.empty()) lf += c;
  }
  const std::string variants[] = {"\xEF\xBB\xBF" + csv, csv.substr(0, csv.size() - 2)};
  for (const std::string& text : variants) {
    for (const size_t piece : {size_t(1), size_t(2), size_t(7)}) {  // the mark cut too
      std::vector<AnswerRow> got;
      record::AnswerCsvReader reader([&got](const AnswerRow& row) { got.push_back(row); });
      for (size_t i = 0; i < text.size(); i += piece) {
        reader.Feed(text.data() + i, std::min(piece, text.size() - i));
      }
      reader.End();
      EXPECT_EQ(reader.fault_count(), 0) << piece;
      ExpectSameAnswers(got, rows);
    }
  }
  const record::CsvAnswers from_lf = record::ReadAnswersCsv(lf);
  ASSERT_EQ(from_lf.rows.size(), rows.size());
  EXPECT_EQ(from_lf.rows[4].answer, "line\nbreak");
}

// A file that is not answers as the program writes them: each bad line told by its number and
// why, and none of its answers taken.
TEST(AnswerFiles, BadFilesAreRefusedLineByLine) {
  const std::string header = std::string(record::kCsvHeader) + "\r\n";
  const std::string good =
      record::UtcText(record::Now() - kDay) + ",26,Fe,Iron,name,number,26,1\r\n";
  const std::string when = record::UtcText(record::Now() - kDay);
  struct Case {
    const char* what;
    std::string text;
    int64_t line;
    const char* reason;
  };
  const Case cases[] = {
      {"empty", "", 1, "an empty file"},
      {"another program's", "Date,Card,Grade\r\n2026-01-01,x,3\r\n", 1, "not a file of Tessivar's"},
      {"element 0", header + good + when + ",0,,,name,number,0,0\r\n", 3, "no element has"},
      {"element 119", header + when + ",119,,,name,number,1,0\r\n" + good, 2, "no element has"},
      {"no time", header + "yesterday,26,Fe,Iron,name,number,26,1\r\n", 2, "the time is not one"},
      {"February 30", header + "2026-02-30T10:00:00Z,26,Fe,Iron,name,number,26,1\r\n", 2,
       "the time is not one"},
      {"before 2000", header + "1999-12-31T23:59:59Z,26,Fe,Iron,name,number,26,1\r\n", 2,
       "before 2000"},
      {"years ahead", header + "2099-01-01T00:00:00Z,26,Fe,Iron,name,number,26,1\r\n", 2,
       "after tomorrow"},
      {"a formula", header + when + ",26,Fe,Iron,name,number,=1+1,1\r\n", 2, "formula"},
      {"a field missing", header + when + ",26,Fe,Iron,name,number,26\r\n", 2, "8 fields"},
      {"a field over", header + when + ",26,Fe,Iron,name,number,26,1,x\r\n", 2, "8 fields"},
      {"another's symbol", header + when + ",26,Au,Iron,name,number,26,1\r\n", 2, "symbol"},
      {"another's name", header + when + ",13,Al,Aluminiumm,name,number,13,1\r\n", 2, "name"},
      {"another spelling of another's name", header + when + ",55,Cs,Sulphur,name,number,55,1\r\n",
       2, "name"},
      {"a kind there is not", header + when + ",26,Fe,Iron,colour,number,26,1\r\n", 2, "given"},
      {"asked what is given", header + when + ",26,Fe,Iron,name,name,Iron,1\r\n", 2, "the same"},
      {"right is yes", header + when + ",26,Fe,Iron,name,number,26,yes\r\n", 2, "right is not"},
      {"a quote left open", header + good + when + ",26,Fe,Iron,name,number,\"26,1\r\n", 3,
       "never closed"},
      {"after a closing quote", header + when + ",26,Fe,Iron,name,number,\"2\"6,1\r\n" + good, 2,
       "after its closing quote"},
      {"a line of 100 kB", header + good + std::string(100'000, 'x') + "\r\n" + good, 3,
       "a line of over"},
      {"a binary file", std::string("SQLite format 3\0\x10\x00", 19), 1,
       "not a file of Tessivar's"},
  };
  for (const Case& c : cases) {
    const record::CsvAnswers read = record::ReadAnswersCsv(c.text);
    ASSERT_EQ(read.fault_count, 1) << c.what;
    EXPECT_EQ(read.faults[0].line, c.line) << c.what;
    EXPECT_NE(read.faults[0].reason.find(c.reason), std::string::npos)
        << c.what << ": " << read.faults[0].reason;
    EXPECT_TRUE(read.rows.empty()) << c.what;
  }
  // Many bad lines: the first kFaultsKept told, every one counted.
  std::string many = header;
  for (int i = 0; i < 50; ++i) many += when + ",0,,,name,number,0,0\r\n";
  const record::CsvAnswers read = record::ReadAnswersCsv(many);
  EXPECT_EQ(read.fault_count, 50);
  EXPECT_EQ(read.faults.size(), record::AnswerCsvReader::kFaultsKept);
  EXPECT_EQ(read.faults.back().line, int64_t(record::AnswerCsvReader::kFaultsKept) + 1);
}

// A file made or edited where the names are spelt as IUPAC also accepts them (Aluminium,
// Caesium, Sulphur) is the same answers, each name then kept as the program writes it.
TEST(AnswerFiles, EitherSpellingOfANameIsTheElements) {
  const std::string when = record::UtcText(record::Now() - kDay);
  const record::CsvAnswers read = record::ReadAnswersCsv(
      std::string(record::kCsvHeader) + "\r\n" + when + ",13,Al,Aluminium,name,symbol,Al,1\r\n" +
      when + ",55,Cs,Caesium,symbol,name,caesium,1\r\n" + when +
      ",16,S,Sulphur,number,name,Sulfur,1\r\n");
  ASSERT_EQ(read.fault_count, 0) << (read.faults.empty() ? "" : read.faults[0].reason);
  ASSERT_EQ(read.rows.size(), 3u);
  EXPECT_EQ(read.rows[0].name, "Aluminum");
  EXPECT_EQ(read.rows[1].name, "Cesium");
  EXPECT_EQ(read.rows[2].name, "Sulfur");
  EXPECT_EQ(read.rows[1].answer, "caesium");
}

// The facts' states of two records, fact by fact.
void ExpectSameFacts(const std::vector<record::FactState>& a,
                     const std::vector<record::FactState>& b) {
  for (int slot = 0; slot < record::kFactSlots; ++slot) {
    EXPECT_EQ(a[size_t(slot)].reviews, b[size_t(slot)].reviews) << slot;
    EXPECT_EQ(a[size_t(slot)].lapses, b[size_t(slot)].lapses) << slot;
    EXPECT_EQ(a[size_t(slot)].last_at, b[size_t(slot)].last_at) << slot;
    EXPECT_DOUBLE_EQ(a[size_t(slot)].memory.stability, b[size_t(slot)].memory.stability) << slot;
    EXPECT_DOUBLE_EQ(a[size_t(slot)].memory.difficulty, b[size_t(slot)].memory.difficulty) << slot;
  }
}

// One learner on two devices: a home terminal and the school's page, on days that overlap.
// Their records merged hold every answer once, in time order, with the memories of one
// record given all the answers.
TEST(AnswerFiles, TwoDevicesRecordsMergedAreOneRecordGivenEveryAnswer) {
  const int64_t t0 = record::Now() - 5 * kDay;
  const std::vector<AnswerRow> home =
      Join({Turn(t0, 26, "Fe", "Iron", false, true), Turn(t0 + kDay, 26, "Fe", "Iron", true, true),
            Turn(t0 + 3 * kDay, 79, "Au", "Gold", true, false)});
  const std::vector<AnswerRow> school = Join({Turn(t0 + kHour, 26, "Fe", "Iron", true, false),
                                              Turn(t0 + 2 * kDay, 79, "Au", "Gold", false, false),
                                              Turn(t0 + 4 * kDay, 26, "Fe", "Iron", true, true)});
  std::vector<AnswerRow> all = Join({home, school});
  std::stable_sort(all.begin(), all.end(),
                   [](const AnswerRow& a, const AnswerRow& b) { return a.at < b.at; });
  record::AnswerLog one_place;  // every answer given in one place, in time order
  for (const AnswerRow& row : all) one_place.Add(row);

  TempDir dir;
  const std::string path = dir.File("record.sqlite3");
  {
    record::Store store;
    ASSERT_TRUE(store.Open(path)) << store.failure();
    EXPECT_EQ(store.Import(home), int64_t(home.size()));
    // The school's file, which holds the home answers too (it had them imported before).
    EXPECT_EQ(store.Import(record::ReadAnswersCsv(Csv(Join({school, home}))).rows),
              int64_t(school.size()));
    EXPECT_EQ(store.Import(school), 0);                // the same file twice
    EXPECT_EQ(store.Import(Join({home, school})), 0);  // a file that overlaps the record
  }
  record::Store store;
  ASSERT_TRUE(store.OpenToRead(path)) << store.failure();
  ExpectSameAnswers(store.Answers(), all);
  ExpectSameFacts(store.Facts(), one_place.Facts());
  // The next session's review asks what it would have asked with one record.
  record::Store next;
  ASSERT_TRUE(next.Open(path));
  next.UseReview(true);
  one_place.UseReview(true);
  EXPECT_EQ(next.ReviewPick(1, 118, record::Kind::Name),
            one_place.ReviewPick(1, 118, record::Kind::Name));

  // The page's record the same way: its log given the home file, then the school's.
  record::AnswerLog page;
  for (const AnswerRow& row : home) page.Add(row);
  EXPECT_EQ(page.Import(Join({school, home})).size(), school.size());
  EXPECT_TRUE(page.Import(school).empty());
  ExpectSameAnswers(page.Answers(), all);
  ExpectSameFacts(page.Facts(), one_place.Facts());

  // An answer given twice over in one place (the same second, the same typing) is kept twice.
  const std::vector<AnswerRow> twice = {all[0], all[0]};
  record::Store again;
  ASSERT_TRUE(again.Open(dir.File("twice.sqlite3")));
  EXPECT_EQ(again.Import(twice), 2);
  EXPECT_EQ(again.Import(twice), 0);
  EXPECT_EQ(again.Import({all[0], all[0], all[0]}), 1);
}

// A record that cannot take the answers is left as it was.
TEST(AnswerFiles, AnImportThatFailsLeavesTheRecordAsItWas) {
  TempDir dir;
  const std::string path = dir.File("record.sqlite3");
  const int64_t t0 = record::Now() - 2 * kDay;
  {
    record::Store store;
    ASSERT_TRUE(store.Open(path));
    ASSERT_EQ(store.Import(Turn(t0 + kDay, 26, "Fe", "Iron", true, true)), 2);
  }
  const std::string before = ReadBytes(path);
  {
    // Another session holds the record's write lock throughout.
    record::Store store;
    ASSERT_TRUE(store.Open(path));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(store.Import(Turn(t0, 8, "O", "Oxygen", true, true)), -1);
    EXPECT_NE(store.failure().find("locked"), std::string::npos) << store.failure();
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  record::Store store;
  ASSERT_TRUE(store.OpenToRead(path));
  EXPECT_EQ(store.Answers().size(), 2u);
  EXPECT_EQ(ReadBytes(path), before);
}

// A class of three, counted by hand: Ada knew iron and gold at once and missed oxygen twice;
// Ben missed iron in his last turn and gold once; Cy handed in a file of no answers.
TEST(AnswerFiles, TheClassViewCountsAsATeacherDoesByHand) {
  const int64_t now = record::Now(), t0 = now - 3 * kDay;
  const std::vector<AnswerRow> ada =
      Join({Turn(t0, 26, "Fe", "Iron", true, true), Turn(t0 + 60, 79, "Au", "Gold", true, true),
            Turn(t0 + kDay, 8, "O", "Oxygen", false, true),
            Turn(t0 + kDay + 60, 8, "O", "Oxygen", false, true)});
  const std::vector<AnswerRow> ben = Join(
      {Turn(t0, 79, "Au", "Gold", false, true), Turn(t0 + 2 * kDay, 26, "Fe", "Iron", true, true),
       Turn(t0 + 2 * kDay + 60, 26, "Fe", "Iron", true, false)});
  std::vector<record::LearnerResult> learners;
  for (const auto& [name, rows] :
       {std::pair<const char*, std::vector<AnswerRow>>{"ada", ada}, {"ben", ben}, {"cy", {}}}) {
    record::LearnerTally tally;
    record::AnswerCsvReader reader([&tally](const AnswerRow& row) { tally.Take(row); });
    // The file's last line first: the tally takes them in the order of their times.
    std::vector<AnswerRow> shuffled = rows;
    if (!shuffled.empty()) std::rotate(shuffled.begin(), shuffled.end() - 1, shuffled.end());
    const std::string csv = Csv(shuffled);
    reader.Feed(csv.data(), csv.size());
    reader.End();
    ASSERT_EQ(reader.fault_count(), 0);
    learners.push_back(tally.Result(name, now));
  }
  const record::ClassView view = record::ClassOf(learners);
  EXPECT_EQ(view.answers, 14);
  ASSERT_EQ(view.learners.size(), 3u);
  const record::LearnerResult &a = view.learners[0], &b = view.learners[1], &c = view.learners[2];
  // The days with an answer, as the learner's calendar has them.
  const auto days = [](const std::vector<AnswerRow>& rows) {
    std::set<int> seen;
    for (const AnswerRow& row : rows) seen.insert(record::CalendarDay(row.at));
    return int(seen.size());
  };
  EXPECT_EQ(a.answers, 8);
  EXPECT_EQ(a.days, days(ada));
  EXPECT_EQ(a.last_day, record::CalendarDay(t0 + kDay + 63));
  EXPECT_TRUE(a.knows[26] && a.knows[79]);
  EXPECT_FALSE(a.knows[8]);
  EXPECT_EQ(b.answers, 6);
  EXPECT_EQ(b.days, days(ben));
  EXPECT_FALSE(b.knows[26]);  // missed in his last turn
  EXPECT_EQ(c.answers, 0);
  EXPECT_EQ(c.days, 0);
  EXPECT_EQ(c.last_day, -1);
  EXPECT_EQ(c.Known(), 0);
  EXPECT_EQ(view.known_by[26], 1);
  EXPECT_EQ(view.known_by[8], 0);
  EXPECT_EQ(view.misses[8], 2);
  EXPECT_EQ(view.missed_by[8], 1);
  EXPECT_EQ(view.misses[26], 1);
  EXPECT_EQ(view.misses[79], 1);
  EXPECT_EQ(view.missed_by[79], 1);
  const auto unwrapped = [](std::string text) {
    for (size_t at; (at = text.find("\n  ")) != std::string::npos;) text.replace(at, 3, " ");
    return text;
  };
  const auto widest = [](const std::string& text) {
    size_t widest = 0;
    for (size_t start = 0, end; start < text.size(); start = end + 1) {
      end = text.find('\n', start);
      widest = std::max(widest, end - start);
    }
    return widest;
  };
  const std::string most_missed =
      "\nMost missed by the class: Oxygen (2 by 1 learner), Iron (1 by 1 learner), Gold (1 by 1 "
      "learner).\n";
  const std::string report = record::ClassReport(view, {"bad.csv line 2: no element"});
  EXPECT_NE(report.find("a class of 3 learners, 14 answers."), std::string::npos) << report;
  EXPECT_NE(unwrapped(report).find(most_missed), std::string::npos) << report;
  EXPECT_NE(report.find("bad.csv line 2"), std::string::npos);
  EXPECT_LE(widest(report), 80u);
  // A line a learner and an element a line, at any width.
  const std::string list = record::ClassList(view, {"bad.csv line 2: no element"}, 40);
  EXPECT_LE(widest(list), 40u) << list;
  for (const std::string& line :
       {"\nada: 8 answers, " + std::to_string(days(ada)) + " days, 2 elements known, last on ",
        std::string("\ncy: 0 answers, 0 days, 0 elements known.\n"),
        std::string("\n8 O, Oxygen: known by 0 of 3, missed 2 times by 1 learner.\n"),
        std::string("\n26 Fe, Iron: known by 1 of 3, missed 1 time by 1 learner.\n"),
        std::string("\n118 Og, Oganesson: known by 0 of 3.\n"), most_missed}) {
    EXPECT_NE(unwrapped(list).find(line), std::string::npos) << line << list;
  }
  EXPECT_NE(list.find("file):\n  bad.csv line 2: no element\n"), std::string::npos) << list;
  const std::string csv = record::ClassCsv(view);
  EXPECT_NE(csv.find("\r\nben,6," + std::to_string(days(ben)) + ",0,"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\r\ncy,0,0,0,\r\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\r\n8,O,Oxygen,0,2,1\r\n"), std::string::npos) << csv;
}

// A learner is named by the file's name; where two files of the class share it, by as many of
// their folders as tell them apart.
TEST(AnswerFiles, EachLearnerOfAClassHasANameOfTheirOwn) {
  struct Case {
    std::vector<std::string> files, learners;
  };
  const Case cases[] = {
      {{"ada.csv", "ben.csv", "cy"}, {"ada", "ben", "cy"}},
      {{"class-a/ada.csv", "class-b/ada.csv", "class-b/ben.csv"},
       {"class-a/ada", "class-b/ada", "ben"}},
      {{"/home/t/2026/7a/ada.csv", "/home/t/2027/7a/ada.csv"}, {"2026/7a/ada", "2027/7a/ada"}},
      {{"ada.csv", "./x/ada.csv", "x/./y/ada.csv"}, {"ada", "x/ada", "y/ada"}},
  };
  for (const Case& c : cases) EXPECT_EQ(record::LearnersOf(c.files), c.learners) << c.files[0];
  // In the report's table a name longer than its column is whole on a line of its own, the
  // figures under it: two names that begin alike are not cut to one.
  const std::string anderson = "year9-chemistry-group-b-surname-Anderson",
                    andersen = "year9-chemistry-group-b-surname-Andersen";
  std::vector<record::LearnerResult> learners;
  for (const std::string& name : {anderson, andersen, std::string("cy")}) {
    learners.push_back(record::LearnerTally().Result(name, 0));
  }
  const std::string report = record::ClassReport(record::ClassOf(learners), {});
  const std::string figures = std::string(30, ' ') + "        0      0      0  -\n";
  EXPECT_NE(report.find("\n" + anderson + "\n" + figures + andersen + "\n" + figures + "cy" +
                        std::string(28, ' ') + "        0"),
            std::string::npos)
      << report;
}

}  // namespace
