// What a class's handed-in answers say (each learner's file of answers, as `--progress --csv`
// and the page's Download CSV write them): for each learner their answers, the days they
// studied, the elements they know now and their last day; for each element how many of the
// class know it and how often it was missed. A learner is read answer by answer, holding the
// memory of each fact and the latest answers the review schedule learns from, never every
// answer: a class of any size is read in memory of one learner's facts.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "record/answer_csv.h"
#include "record/facts.h"
#include "record/progress_report.h"

namespace record {

// One learner's file, read.
struct LearnerResult {
  std::string name;
  int64_t answers = 0;
  int days = 0;                 // calendar days with an answer
  int last_day = -1;            // the calendar day of the latest answer; -1: none
  std::vector<bool> knows;      // by atomic number: known now, as review has it
  std::vector<int64_t> misses;  // by atomic number
  int Known() const;
};

// A learner's answers taken one by one, in any order: each held in 16 bytes until the end,
// when they are taken in the order of their times, as the record takes them.
class LearnerTally {
 public:
  void Take(const AnswerRow& row);
  // Where they stand at `now`.
  LearnerResult Result(std::string name, int64_t now);

 private:
  struct Answer {
    int64_t at;
    int32_t day;
    int16_t fact;  // Fact::Index()
    bool right;
  };
  int DayOf(int64_t at);

  std::vector<Answer> answers_;
  int64_t day_bucket_ = -1;  // the quarter hour whose calendar day is day_ (every time zone's
  int day_ = 0;              // midnight falls on a quarter hour)
};

// The class: every learner read, and for each element how many know it and who missed it.
struct ClassView {
  std::vector<LearnerResult> learners;
  std::vector<int> known_by, missed_by;  // by atomic number: learners
  std::vector<int64_t> misses;           // by atomic number: answers
  int64_t answers = 0;
};
ClassView ClassOf(std::vector<LearnerResult> learners);

// Whether a file's name ends in .csv (and is more than that).
bool EndsInCsv(const std::string& name);
// The learner a class's file is: its name without its folder and a .csv ending.
std::string LearnerOf(const std::string& file);
// The learners of a class's files: each LearnerOf its file, but where two files would name the
// same learner (class-a/ada.csv, class-b/ada.csv), with the folder of each.
std::vector<std::string> LearnersOf(const std::vector<std::string>& files);

// A class read a file at a time, each file a learner, its bytes fed in pieces as they come: a
// file whose every line is an answer as the program writes them is the learner's; another is
// left out, told by its first bad line.
class ClassReading {
 public:
  // `shown`: a file's field as it may be shown (where it goes to a terminal, escaped).
  explicit ClassReading(int64_t now, std::function<std::string(const std::string&)> shown = nullptr)
      : now_(now), shown_(std::move(shown)) {}
  // The next file, of the learner `name` (LearnerOf), both as they are to be shown.
  void Begin(const std::string& file, const std::string& name);
  void Feed(const char* data, size_t size);
  // Whether the file begun can still tell more (AnswerCsvReader::Wants).
  bool Wants() const { return reader_ && reader_->Wants(); }
  void End();
  // The file begun cannot be read: `why`.
  void Unread(const std::string& why);

  ClassView View() const { return ClassOf(learners_); }
  const std::vector<std::string>& left_out() const { return left_out_; }

 private:
  int64_t now_;
  std::function<std::string(const std::string&)> shown_;
  std::string name_, file_;
  std::unique_ptr<LearnerTally> tally_;
  std::unique_ptr<AnswerCsvReader> reader_;
  std::vector<LearnerResult> learners_;
  std::vector<std::string> left_out_;
};

// The class's view within 80 columns: the periodic table with how many know each element, the
// most missed, a line a learner; `left_out` the files not read, a line each, at its end.
std::string ClassReport(const ClassView& view, const std::vector<std::string>& left_out);
// The same a line a learner and an element a line, for a screen reader or a terminal under 80
// columns, wrapped at `width`.
std::string ClassList(const ClassView& view, const std::vector<std::string>& left_out,
                      size_t width = kReportWidth);
// The same for a spreadsheet: a table a learner (learner,answers,days,known,last_day), an empty
// line, a table an element (number,symbol,name,known_by,missed,missed_by).
std::string ClassCsv(const ClassView& view);

// The same for the web page to lay out: {"learners": [[name, answers, days, known, last day
// or ""], ...], "elements": [[known_by, missed, missed_by] for 1 to 118], "answers": n,
// "most_missed": [number, ...], "left_out": [text, ...]}.
std::string ClassJson(const ClassView& view, const std::vector<std::string>& left_out);

}  // namespace record
