// What a class's handed-in answers say (each learner's file of answers, as `--progress --csv`
// and the page's Download CSV write them): for each learner their answers, the days they
// studied, the elements they know now and their last day; for each element how many of the
// class know it and how often it was missed. A learner is read answer by answer, holding the
// memory of each fact and the latest answers the review schedule learns from, never every
// answer: a class of any size is read in memory of one learner's facts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "record/facts.h"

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

// The class's view within 80 columns: the periodic table with how many know each element, the
// most missed, a line a learner; `left_out` the files not read, a line each, at its end.
std::string ClassReport(const ClassView& view, const std::vector<std::string>& left_out);
// The same for a spreadsheet: a table a learner (learner,answers,days,known,last_day), an empty
// line, a table an element (number,symbol,name,known_by,missed,missed_by).
std::string ClassCsv(const ClassView& view);

}  // namespace record
