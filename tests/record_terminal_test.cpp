// The learner's record as a learner keeps it, in a real terminal: a quiz's answers listed
// by `tessivar --progress --csv`, a missed element asked again when review is asked for, a
// damaged record that never stops a session, a kill that loses at most the answer in flight,
// two sessions at once that both record, and answers read from files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <sstream>

#include "record/calendar.h"
#include "record/store.h"
#include "tests/support/pty.h"
#include "tests/support/session.h"
#include "tests/support/tmux.h"

using namespace testing_support;

namespace {

struct Known {
  int number;
  const char* symbol;
};
const std::map<std::string, Known> kFirstFive = {{"Hydrogen", {1, "H"}},
                                                 {"Helium", {2, "He"}},
                                                 {"Lithium", {3, "Li"}},
                                                 {"Beryllium", {4, "Be"}},
                                                 {"Boron", {5, "B"}}};

std::string Run(const std::string& command) {
  return RunCommand(command).output;
}

// The command's output and its exit status.
std::pair<std::string, int> TessivarStatus(const std::string& record, const std::string& args) {
  TempDir out;
  const int status =
      std::system(("TESSIVAR_RECORD=" + record + " " + std::string(TESSIVAR_BUILD_DIR) +
                   "/tessivar " + args + " >" + out.File("out") + " 2>&1 </dev/null")
                      .c_str());
  return {out.Read("out"), WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

std::string Tessivar(const std::string& record, const std::string& args) {
  return Run("TESSIVAR_RECORD=" + record + " " + std::string(TESSIVAR_BUILD_DIR) + "/tessivar " +
             args + " 2>&1");
}

// From the main menu to the quiz given the name, over elements 1 to 5.
void ToQuiz(Tmux& tmux) {
  StartQuiz(tmux, "1", "1", "5");
}

// One turn: the element the question names, answered rightly or not, up to the question of
// another; its name.
std::string Turn(Tmux& tmux, bool right) {
  EXPECT_TRUE(tmux.WaitFor("What is the atomic number:")) << tmux.Capture();
  std::string name;
  for (const auto& [element, known] : kFirstFive) {
    if (tmux.Line(10).find(element) != std::string::npos) name = element;
  }
  EXPECT_FALSE(name.empty()) << tmux.Capture();
  const Known k = name.empty() ? Known{0, "?"} : kFirstFive.at(name);
  tmux.SendText(right ? std::to_string(k.number) : "9");
  tmux.SendKeys("Enter");
  EXPECT_TRUE(tmux.WaitFor("What is the atomic symbol:"));
  tmux.SendText(right ? k.symbol : "Xx");
  tmux.SendKeys("Enter");
  EXPECT_TRUE(tmux.WaitFor("Press any key to continue"));
  tmux.SendText("x");
  EXPECT_TRUE(tmux.WaitFor("ELECTRON"));
  tmux.SendText("x");
  EXPECT_TRUE(tmux.WaitFor("Another question"));
  return name;
}

// Another turn (y), or back to the quiz menu and on to the main menu (n).
void Another(Tmux& tmux, bool another) {
  tmux.SendText(another ? "y" : "n");
  if (another) return;
  EXPECT_TRUE(tmux.WaitFor("Quiz Data by:"));
  tmux.SendText("4");
  EXPECT_TRUE(tmux.WaitFor("Beep Sounds are ON"));
}

std::vector<std::string> CsvLines(const std::string& csv) {
  std::vector<std::string> lines;
  std::istringstream in(csv);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line.substr(line.find(',') + 1));  // without the time
  }
  return lines;
}

// A quiz of four turns under review: the element missed first comes again in the third
// turn after it; the CSV lists exactly the answers given, and the map the misses.
TEST(RecordTerminal, AQuizRecordedReviewedAndListed) {
  TempDir state;
  const std::string record = state.File("record.sqlite3");
  KorvaneInTmux k("TESSIVAR_QUIZ=review TESSIVAR_RECORD=" + record + " ");
  k.ToMenu();
  ToQuiz(*k.tmux);
  std::vector<std::string> names;
  for (bool right : {false, true, true, true}) {
    if (!names.empty()) Another(*k.tmux, true);
    names.push_back(Turn(*k.tmux, right));
  }
  Another(*k.tmux, false);
  EXPECT_EQ(names[0], "Hydrogen");  // never asked: the first of the range
  EXPECT_EQ(names[3], names[0]);    // missed, then asked again after two others
  EXPECT_NE(names[1], names[0]);
  EXPECT_NE(names[2], names[0]);
  k.Leave();

  std::vector<std::string> want = {"when,number,symbol,name,given,asked,answer,right"};
  want.back() = want.back().substr(want.back().find(',') + 1);
  for (size_t turn = 0; turn < names.size(); ++turn) {
    const Known e = kFirstFive.at(names[turn]);
    const bool right = turn > 0;
    const std::string element = std::to_string(e.number) + "," + e.symbol + "," + names[turn];
    want.push_back(element + ",name,number," + (right ? std::to_string(e.number) : "9") + "," +
                   (right ? "1" : "0"));
    want.push_back(element + ",name,symbol," + (right ? e.symbol : "Xx") + "," +
                   (right ? "1" : "0"));
  }
  EXPECT_EQ(CsvLines(Tessivar(record, "--progress --csv")), want);
  // Only read: a record made readable by others stays so (a session would close it to them),
  // and its bytes are as they were.
  ::chmod(record.c_str(), 0644);
  const std::string bytes = state.Read("record.sqlite3");
  const std::string report = Tessivar(record, "--progress");
  struct stat after {};
  ::stat(record.c_str(), &after);
  EXPECT_EQ(after.st_mode & 0777, 0644u);
  EXPECT_EQ(state.Read("record.sqlite3"), bytes);
  EXPECT_NE(report.find("Most missed: Hydrogen (2)"), std::string::npos) << report;
  // The two answered right at once the learner knew; hydrogen is being learnt.
  EXPECT_NE(report.find("~ learning: 1"), std::string::npos) << report;
  EXPECT_NE(report.find("+ known: 2"), std::string::npos) << report;
  EXPECT_NE(report.find("x missed last time: 0"), std::string::npos) << report;
  EXPECT_EQ(Tessivar(record, "--forget --yes"), "The learner's record is deleted.\n");
  EXPECT_FALSE(state.Exists("record.sqlite3"));
}

// A damaged record: the session runs to the menu and out with code 0, and says once, at the
// end, that the record could not be kept; the file stays as it was.
TEST(RecordTerminal, ADamagedRecordNeverStopsASession) {
  TempDir state;
  state.Write("record.sqlite3", std::string(2048, '#'));
  KorvaneInTmux k("TESSIVAR_RECORD=" + state.File("record.sqlite3") + " ");
  k.ToMenu();
  ToQuiz(*k.tmux);
  Turn(*k.tmux, true);
  Another(*k.tmux, false);
  k.Leave();
  std::string screen = k.tmux->Capture();
  screen.erase(std::remove(screen.begin(), screen.end(), '\n'), screen.end());  // as wrapped
  EXPECT_NE(screen.find("could not be kept: file is not a database"), std::string::npos) << screen;
  EXPECT_EQ(state.Read("record.sqlite3"), std::string(2048, '#'));
}

// Killed outright during a quiz: every answer before the one in flight is kept; and two
// sessions at once on one record both keep theirs.
TEST(RecordTerminal, AKillLosesAtMostOneAndTwoSessionsBothRecord) {
  TempDir state;
  const std::string record = state.File("record.sqlite3");
  {
    KorvaneInTmux k("TESSIVAR_RECORD=" + record + " ");
    k.ToMenu();
    ToQuiz(*k.tmux);
    Turn(*k.tmux, true);
    Another(*k.tmux, true);
    ASSERT_TRUE(k.tmux->WaitFor("What is the atomic number:"));
    k.tmux->SendText("1");
    k.tmux->SendKeys("Enter");  // the third answer, in flight
    ASSERT_TRUE(SignalProcess(k.tmux->ChildPid(), SIGKILL));
    ASSERT_TRUE(k.tmux->WaitFor("EXIT=137"));
  }
  const size_t kept = CsvLines(Tessivar(record, "--progress --csv")).size() - 1;
  EXPECT_GE(kept, 2u);
  EXPECT_LE(kept, 3u);
  KorvaneInTmux first("TESSIVAR_RECORD=" + record + " "), second("TESSIVAR_RECORD=" + record + " ");
  first.ToMenu();
  second.ToMenu();
  ToQuiz(*first.tmux);
  ToQuiz(*second.tmux);
  Turn(*first.tmux, true);
  Turn(*second.tmux, false);
  Another(*first.tmux, true);
  Turn(*first.tmux, false);
  EXPECT_EQ(CsvLines(Tessivar(record, "--progress --csv")).size() - 1, kept + 6);
}

// --forget deletes only a record: where there is none it says so; another file, a folder or
// another program's database is refused with exit status 1 and left as it was, and so is a
// record a session has open; without --yes, only an answer of yes deletes it.
TEST(RecordTerminal, ForgetDeletesOnlyARecord) {
  TempDir dir;
  dir.Write("notes.txt", "mine\n");
  std::filesystem::create_directory(dir.File("folder"));
  const auto none = TessivarStatus(dir.File("none.sqlite3"), "--forget --yes");
  EXPECT_EQ(none.first, "There is no learner's record at " + dir.File("none.sqlite3") + ".\n");
  EXPECT_EQ(none.second, 0);
  struct Case {
    const char *name, *why;
  };
  for (const Case c :
       {Case{"notes.txt", "file is not a database"}, Case{"folder", "it is not a regular file"}}) {
    const auto refused = TessivarStatus(dir.File(c.name), "--forget --yes");
    EXPECT_NE(refused.first.find("is not deleted: " + std::string(c.why)), std::string::npos)
        << refused.first;
    EXPECT_EQ(refused.second, 1);
    EXPECT_TRUE(dir.Exists(c.name));
  }
  EXPECT_EQ(dir.Read("notes.txt"), "mine\n");
  // Not while a session has the record open: deleted under it, the session's later answers
  // would go with it, unsaid.
  {
    record::Store session;
    ASSERT_TRUE(session.Open(dir.File("open.sqlite3"))) << session.failure();
    const auto open = TessivarStatus(dir.File("open.sqlite3"), "--forget --yes");
    EXPECT_EQ(open.first, "tessivar: " + dir.File("open.sqlite3") +
                              " is not deleted: it is open in a session of Tessivar or another "
                              "program (end that first)\n");
    EXPECT_EQ(open.second, 1);
    EXPECT_TRUE(dir.Exists("open.sqlite3"));
  }
  EXPECT_EQ(TessivarStatus(dir.File("open.sqlite3"), "--forget --yes").second, 0);
  // Without --yes it asks: y or yes, in any case, deletes; anything else, or no answer, keeps it.
  dir.Write("ada.csv", "when,number,symbol,name,given,asked,answer,right\r\n" +
                           record::UtcText(std::time(nullptr)) +
                           ",26,Fe,Iron,name,number,26,1\r\n");
  struct Answer {
    const char* typed;  // nullptr: the input ends
    bool deleted;
  };
  for (const Answer a :
       {Answer{"y", true}, Answer{"YES", true}, Answer{" Yes ", true}, Answer{"n", false},
        Answer{"", false}, Answer{"yesterday", false}, Answer{nullptr, false}}) {
    SCOPED_TRACE(a.typed ? a.typed : "(no answer)");
    const std::string record = dir.File("record.sqlite3");
    ASSERT_EQ(TessivarStatus(record, "--import " + dir.File("ada.csv")).second, 0);
    const std::string input =
        a.typed ? "printf '%s\\n' '" + std::string(a.typed) + "' | " : std::string("</dev/null ");
    const int status =
        std::system((input + "TESSIVAR_RECORD=" + record + " " + std::string(TESSIVAR_BUILD_DIR) +
                     "/tessivar --forget >" + dir.File("out") + " 2>&1")
                        .c_str());
    EXPECT_EQ(WEXITSTATUS(status), a.deleted ? 0 : 1);
    EXPECT_NE(dir.Read("out").find(a.deleted ? "The learner's record is deleted.\n"
                                             : "? [y/N] The record is kept.\n"),
              std::string::npos)
        << dir.Read("out");
    EXPECT_EQ(dir.Exists("record.sqlite3"), !a.deleted);
  }
}

// Without HOME (and no TESSIVAR_RECORD) the session runs all the same, and says at the end
// why nothing was kept.
TEST(RecordTerminal, NoHomeNoRecordButASession) {
  KorvaneInTmux k("env -u HOME -u XDG_STATE_HOME -u TESSIVAR_RECORD ");
  k.ToMenu();
  k.Leave();
  std::string screen = k.tmux->Capture();
  screen.erase(std::remove(screen.begin(), screen.end(), '\n'), screen.end());
  EXPECT_NE(screen.find("the learner's answers were not kept: no place for the learner's record"),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("EXIT=0"), std::string::npos) << screen;
}

// --progress on a terminal: where the report takes more rows than the terminal has (its lines
// wrapped on a narrow one) it goes through the learner's pager ($PAGER, else less with LESS=FRX,
// which stops at the first page and ends with q, not with Ctrl-C); where it fits, or with
// PAGER=cat, or where the pager cannot be run, it is written as it is.
TEST(RecordTerminal, TheReportFitsTheTerminalOrGoesThroughThePager) {
  TempDir dir;
  const std::string progress = "TESSIVAR_RECORD=" + dir.File("record.sqlite3") + " " +
                               std::string(TESSIVAR_BUILD_DIR) + "/tessivar --progress";
  {
    Tmux pane("PAGER='cat >paged' " + progress + kAfter, dir.path());
    ASSERT_TRUE(pane.WaitFor("EXIT=0")) << pane.Capture();
    EXPECT_EQ(pane.Capture().find("Period 1"), std::string::npos) << pane.Capture();
    EXPECT_NE(dir.Read("paged").find("given the symbol  none asked yet"), std::string::npos);
  }
  {
    // Under bash, as a learner's shell, which goes on after a command that Ctrl-C did not end:
    // Ctrl-C is less's, and the report waits for it rather than leaving it behind the prompt.
    dir.Write("paged.sh", "env -u PAGER -u LESS " + progress + kAfter + "\n");
    Tmux pane("bash paged.sh", dir.path());
    ASSERT_TRUE(pane.WaitFor("Period 1")) << pane.Capture();
    EXPECT_EQ(pane.Capture().find("EXIT="), std::string::npos) << "less waits at the first page";
    pane.SendKeys("C-c");
    EXPECT_FALSE(pane.WaitFor("EXIT=", 1)) << pane.Capture();
    pane.SendText("q");
    ASSERT_TRUE(pane.WaitFor("EXIT=0")) << pane.Capture();
  }
  {
    // 60 columns are too narrow for the map: an element a line, its words wrapped within them,
    // through the pager, for 60 rows do not hold it.
    Tmux pane("PAGER='cat >narrow' " + progress + kAfter, dir.path(), 60, 60);
    ASSERT_TRUE(pane.WaitFor("EXIT=0")) << pane.Capture();
    const std::string narrow = dir.Read("narrow");
    EXPECT_EQ(narrow.find("Period 1"), std::string::npos) << narrow;
    EXPECT_NE(narrow.find("\n26 Fe, Iron: not met yet.\n"), std::string::npos) << narrow;
    EXPECT_NE(narrow.find("where you stand,\nand the chance"), std::string::npos) << narrow;
    std::istringstream lines(narrow);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 60u) << line;
    // A class's view too: a line a learner, then an element a line.
    dir.Write("ada.csv", "when,number,symbol,name,given,asked,answer,right\r\n");
    Tmux class_pane("PAGER='cat >class' " + std::string(TESSIVAR_BUILD_DIR) +
                        "/tessivar --class ada.csv" + kAfter,
                    dir.path(), 60, 60);
    ASSERT_TRUE(class_pane.WaitFor("EXIT=0")) << class_pane.Capture();
    const std::string class_list = dir.Read("class");
    EXPECT_EQ(class_list.find("Period 1"), std::string::npos) << class_list;
    EXPECT_NE(class_list.find("\nada: 0 answers, 0 days, 0 elements known.\n"), std::string::npos)
        << class_list;
    EXPECT_NE(class_list.find("\n26 Fe, Iron: known by 0 of 1.\n"), std::string::npos)
        << class_list;
    std::istringstream class_lines(class_list);
    for (std::string line; std::getline(class_lines, line);) EXPECT_LE(line.size(), 60u) << line;
  }
  // A pager that is not there or cannot be run: the report is written as it is.
  dir.Write("not-a-program", "");
  for (const std::string fits :
       {"PAGER='cat >tall' ", "PAGER=cat ", "PAGER=no-such-pager ", "PAGER=./not-a-program "}) {
    const bool tall = fits.find("tall") != std::string::npos;
    Tmux pane(fits + progress + kAfter, dir.path(), 80, tall ? 60 : 25);
    ASSERT_TRUE(pane.WaitFor("EXIT=0")) << pane.Capture();
    EXPECT_NE(pane.Capture().find("given the symbol  none asked yet"), std::string::npos) << fits;
    EXPECT_FALSE(dir.Exists("tall")) << fits;
  }
}

// On a terminal the marks are in colour, unless NO_COLOR is set to anything but nothing.
TEST(RecordTerminal, TheMarksAreInColourUnlessNoColourIsSet) {
  TempDir dir;
  for (const auto& [setting, coloured] : std::vector<std::pair<std::string, bool>>{
           {"-u NO_COLOR", true}, {"NO_COLOR=", true}, {"NO_COLOR=1", false}}) {
    SCOPED_TRACE(setting);
    dir.Write("progress.sh", "#!/bin/sh\nexec env " + setting +
                                 " PAGER=cat TESSIVAR_RECORD=" + dir.File("record.sqlite3") + " " +
                                 std::string(TESSIVAR_BUILD_DIR) + "/tessivar --progress\n");
    ::chmod(dir.File("progress.sh").c_str(), 0755);
    PtyProgram progress(dir.File("progress.sh"), dir.path());
    ASSERT_TRUE(progress.ReadUntil("none asked yet", 10)) << progress.output();
    EXPECT_EQ(progress.output().find("\x1b[90m") != std::string::npos, coloured);
    EXPECT_EQ(progress.output().find("\x1b[") != std::string::npos, coloured);
    EXPECT_EQ(progress.Wait(10), 0);
  }
}

// A record somewhere the learner may read but not write (a folder of another's, a read-only
// mount, a backup), in WAL mode as every record is: --progress shows it, --forget says why it
// cannot delete it; a record in a folder the learner may not enter cannot be reached, said
// with exit status 1, never shown as an empty record (nor such a folder of a class's files as
// an empty one); a link is neither followed nor deleted by --forget.
TEST(RecordTerminal, RecordsOutOfReachReadOnlyOrBehindALink) {
  TempDir dir;
  std::filesystem::permissions(
      dir.path(), std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                      std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                      std::filesystem::perms::others_exec);
  const std::string tessivar = std::string(TESSIVAR_BUILD_DIR) + "/tessivar";
  if (RunAsAnotherUser("test -x " + tessivar).status != 0) {
    GTEST_SKIP() << "another user cannot run " << tessivar;
  }
  const std::string shelf = dir.File("shelf"), record = shelf + "/record.sqlite3";
  std::filesystem::create_directory(shelf);
  {
    record::Store store;
    ASSERT_TRUE(store.Open(record));
    store.Answer({26, "Fe", "Iron"}, record::Kind::Name, record::Kind::Number, "26", true);
  }
  ::chmod(record.c_str(), 0644);
  ::chmod(shelf.c_str(), 0555);
  const auto as_another = [&](const std::string& path, const std::string& args) {
    return RunAsAnotherUser("TESSIVAR_RECORD=" + path + " " + tessivar + " " + args +
                            " </dev/null");
  };
  const CommandResult shown = as_another(record, "--progress --csv");
  EXPECT_EQ(shown.status, 0) << shown.output;
  EXPECT_NE(shown.output.find(",26,Fe,Iron,name,number,26,1"), std::string::npos) << shown.output;
  const CommandResult kept = as_another(record, "--forget --yes");
  EXPECT_EQ(kept.status, 1);
  EXPECT_NE(kept.output.find("cannot be deleted: Permission denied"), std::string::npos)
      << kept.output;
  EXPECT_TRUE(std::filesystem::exists(record));

  ::chmod(shelf.c_str(), 0);
  for (const char* args : {"--progress", "--forget --yes"}) {
    const CommandResult out_of_reach = as_another(record, args);
    EXPECT_EQ(out_of_reach.status, 1) << args;
    EXPECT_NE(out_of_reach.output.find("cannot be reached: Permission denied"), std::string::npos)
        << args << ": " << out_of_reach.output;
  }
  // A class's folder out of reach is left out with why, not taken for one without files.
  const CommandResult class_view = as_another("off", "--class " + shelf);
  EXPECT_EQ(class_view.status, 1) << class_view.output;
  EXPECT_NE(class_view.output.find("shelf: Permission denied"), std::string::npos)
      << class_view.output;
  ::chmod(shelf.c_str(), 0755);

  const std::string link = dir.File("link.sqlite3");
  std::filesystem::create_symlink(record, link);
  const auto refused = TessivarStatus(link, "--forget --yes");
  EXPECT_EQ(refused.second, 1);
  EXPECT_NE(refused.first.find("is not deleted: it is a symbolic link"), std::string::npos)
      << refused.first;
  EXPECT_EQ(refused.first.find("deleted."), std::string::npos) << refused.first;
  EXPECT_NE(Tessivar(record, "--progress --csv").find(",26,Fe,Iron,"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
}

}  // namespace

// Answers from another device added with --import, each once, and a bad file refused whole;
// a class's files (or the folder that holds them) shown with --class, a bar on the terminal's
// last row while they are read and none where the output is not a terminal.
TEST(RecordTerminal, AnswersFromAFileAndAClassView) {
  TempDir dir;
  const std::string record = dir.File("record.sqlite3");
  const std::string when = []() {
    const int64_t yesterday = std::time(nullptr) - 86400;
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&yesterday));
    return std::string(text);
  }();
  const std::string header = "when,number,symbol,name,given,asked,answer,right\r\n";
  dir.Write("ada.csv", header + when + ",26,Fe,Iron,name,number,26,1\r\n" + when +
                           ",26,Fe,Iron,name,symbol,Fe,1\r\n");
  dir.Write("bad.csv", header + when + ",26,Fe,Iron,name,number,26,1\r\n" + when +
                           ",119,,,name,number,119,1\r\n");
  EXPECT_EQ(TessivarStatus(record, "--import " + dir.File("ada.csv")),
            std::make_pair("2 answers of " + dir.File("ada.csv") +
                               " added to the learner's record (0 of them in it already).\n",
                           0));
  EXPECT_EQ(TessivarStatus(record, "--import " + dir.File("ada.csv")).first.substr(0, 9),
            "0 answers");
  const auto [refused, status] = TessivarStatus(record, "--import " + dir.File("bad.csv"));
  EXPECT_EQ(status, 1);
  EXPECT_NE(refused.find("bad.csv line 3: no element has this number (1 to 118): 119"),
            std::string::npos)
      << refused;
  EXPECT_NE(refused.find("nothing of " + dir.File("bad.csv") + " is added"), std::string::npos);
  EXPECT_EQ(Tessivar(record, "--progress --csv"), header + when +
                                                      ",26,Fe,Iron,name,number,26,1\r\n" + when +
                                                      ",26,Fe,Iron,name,symbol,Fe,1\r\n");
  EXPECT_EQ(TessivarStatus(record, "--import").second, 2);
  // "-": the answers piped in, as from another machine's tessivar --progress --csv.
  const std::string piped = dir.File("piped.sqlite3");
  EXPECT_EQ(Tessivar(piped, "--import - <" + dir.File("ada.csv")),
            "2 answers of standard input added to the learner's record (0 of them in it "
            "already).\n");
  EXPECT_EQ(Tessivar(piped, "--progress --csv"), Tessivar(record, "--progress --csv"));
  // Typed or pasted at a terminal: the learner is told how to end (in a line that fits 80
  // columns), and the lines are read to the Ctrl-D.
  dir.Write("import.sh", "#!/bin/sh\nTESSIVAR_RECORD=" + dir.File("typed.sqlite3") + " exec " +
                             std::string(TESSIVAR_BUILD_DIR) + "/tessivar --import -\n");
  ::chmod(dir.File("import.sh").c_str(), 0755);
  PtyProgram typed(dir.File("import.sh"), dir.path());
  EXPECT_TRUE(typed.ReadUntil(
      "tessivar: paste the answers here, then press Ctrl-D at the start of a line\r\n", 10))
      << typed.output();
  typed.Type("when,number,symbol,name,given,asked,answer,right\n" + when +
             ",26,Fe,Iron,name,number,26,1\n");
  typed.Type("\x04");
  EXPECT_TRUE(typed.ReadUntil("1 answer of standard input added", 10)) << typed.output();
  EXPECT_EQ(typed.Wait(10), 0);

  const std::string files = dir.File("ada.csv") + " " + dir.File("bad.csv");
  const auto [report, left_out] = TessivarStatus("off", "--class " + files);
  EXPECT_EQ(left_out, 1);  // the bad file is left out, and said
  EXPECT_NE(report.find("a class of 1 learner, 2 answers."), std::string::npos) << report;
  EXPECT_NE(report.find("\nada "), std::string::npos) << report;
  EXPECT_NE(report.find("bad.csv line 3"), std::string::npos) << report;
  EXPECT_EQ(report.find('\x1b'), std::string::npos) << "no bar where it is not a terminal";
  EXPECT_EQ(TessivarStatus("off", "--class").second, 2);
  EXPECT_EQ(TessivarStatus("off", "--class --csv --list " + files).second, 2);
  const std::string list = TessivarStatus("off", "--class --list " + files).first;
  EXPECT_NE(list.find("\nada: 2 answers, 1 day, 1 element known, last on "), std::string::npos)
      << list;
  // A file named twice, or by a link, is one learner; another folder's ada is another.
  std::filesystem::create_directory(dir.File("late"));
  std::filesystem::copy_file(dir.File("ada.csv"), dir.File("late/ada.csv"));
  std::filesystem::create_symlink(dir.File("ada.csv"), dir.File("link.csv"));
  const std::string again = dir.File("ada.csv") + " " + dir.File("link.csv") + " " +
                            dir.File("ada.csv") + " " + dir.File("late/ada.csv");
  const auto [once, read_once] = TessivarStatus("off", "--class " + again);
  EXPECT_EQ(read_once, 0);
  EXPECT_NE(once.find("a class of 2 learners, 4 answers."), std::string::npos) << once;
  EXPECT_NE(once.find(dir.File("link.csv") + " is " + dir.File("ada.csv") + " again: read once"),
            std::string::npos)
      << once;
  const std::string folder = std::filesystem::path(dir.path()).filename().string();
  EXPECT_NE(once.find("\n" + folder + "/ada "), std::string::npos) << once;
  EXPECT_NE(once.find("\nlate/ada "), std::string::npos) << once;
  // A folder: the .csv files it holds, and nothing else of it; one that holds none is told.
  std::filesystem::create_directories(dir.File("handed-in/drafts"));
  std::filesystem::copy_file(dir.File("ada.csv"), dir.File("handed-in/ada.csv"));
  std::filesystem::copy_file(dir.File("ada.csv"), dir.File("handed-in/ben.csv"));
  dir.Write("handed-in/notes.txt", "ben is away on the 3rd\n");
  const auto [folder_read, folder_status] =
      TessivarStatus("off", "--class " + dir.File("handed-in"));
  EXPECT_EQ(folder_status, 0) << folder_read;
  EXPECT_NE(folder_read.find("a class of 2 learners, 4 answers."), std::string::npos)
      << folder_read;
  EXPECT_NE(folder_read.find("\nben "), std::string::npos) << folder_read;
  const auto [none_read, none_status] =
      TessivarStatus("off", "--class " + dir.File("handed-in/drafts"));
  EXPECT_EQ(none_status, 1);
  EXPECT_NE(none_read.find("drafts: a folder without a .csv file"), std::string::npos) << none_read;
  // On a terminal of 25 rows: the bar on row 25, taken away at the end.
  dir.Write("class.sh", "#!/bin/sh\nexec " + std::string(TESSIVAR_BUILD_DIR) +
                            "/tessivar --class --csv " + files + "\n");
  ::chmod(dir.File("class.sh").c_str(), 0755);
  PtyProgram terminal(dir.File("class.sh"), dir.path());
  EXPECT_GE(terminal.Wait(10), 0);
  terminal.ReadFor(0.2);
  const std::string& out = terminal.output();
  EXPECT_NE(out.find("\x1b"
                     "7\x1b[25;1H\x1b[2KReading 2 files "),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("\x1b[25;1H\x1b[2K\x1b"
                     "8"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("learner,answers,days,known,last_day"), std::string::npos) << out;
}

// Answers from a source without an end (a device, a program that never stops) are refused as
// soon as they cannot be answers, with why: neither --import nor --class waits for an end that
// never comes.
TEST(RecordTerminal, AnswersWithoutAnEndAreRefusedAtOnce) {
  TempDir dir;
  const std::string tessivar = std::string(TESSIVAR_BUILD_DIR) + "/tessivar";
  const std::string header = "when,number,symbol,name,given,asked,answer,right";
  struct Case {
    std::string command, said;
  };
  for (const Case& c : std::vector<Case>{
           {"--import /dev/zero", "/dev/zero line 1: not a file of Tessivar's answers"},
           {"--import - </dev/zero", "standard input line 1: not a file of Tessivar's answers"},
           {"--import - < <(yes)", "standard input line 1: not a file of Tessivar's answers"},
           {"--import - < <(echo " + header + "; cat /dev/zero)",
            "standard input line 2: a line of over 32832 bytes"},
           {"--class /dev/zero", "/dev/zero line 1: not a file of Tessivar's answers"}}) {
    SCOPED_TRACE(c.command);
    const int status =
        std::system(("timeout 20 bash -c 'TESSIVAR_RECORD=" + dir.File("record.sqlite3") + " " +
                     tessivar + " " + c.command + "' >" + dir.File("out") + " 2>&1")
                        .c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "124: it waited for the end";
    EXPECT_NE(dir.Read("out").find(c.said), std::string::npos) << dir.Read("out");
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("record.sqlite3")));
}

// What a command prints that cannot be written (a full disk) is a failure, said so: a CSV kept
// short must not look kept.
TEST(RecordTerminal, OutputThatCannotBeWrittenIsAFailure) {
  TempDir dir;
  const std::string record = dir.File("record.sqlite3");
  const std::string when = record::UtcText(std::time(nullptr) - 86400);
  dir.Write("ada.csv", "when,number,symbol,name,given,asked,answer,right\r\n" + when +
                           ",26,Fe,Iron,name,number,26,1\r\n");
  ASSERT_EQ(TessivarStatus(record, "--import " + dir.File("ada.csv")).second, 0);
  for (const std::string& args :
       {std::string("--progress"), std::string("--progress --csv"),
        std::string("--progress --list"), "--class " + dir.File("ada.csv"),
        "--class --csv " + dir.File("ada.csv"), std::string("--help"), std::string("--version")}) {
    SCOPED_TRACE(args);
    const int status =
        std::system(("TESSIVAR_RECORD=" + record + " " + std::string(TESSIVAR_BUILD_DIR) +
                     "/tessivar " + args + " >/dev/full 2>" + dir.File("err"))
                        .c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // Why, where the last write tells (a write that failed before it may not).
    const std::string err = dir.Read("err");
    EXPECT_TRUE(err == "tessivar: the output cannot be written: No space left on device\n" ||
                err == "tessivar: the output cannot be written: a write failed\n")
        << err;
  }
}
