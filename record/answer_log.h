// The learner's record held in memory, for a place that keeps it answer by answer itself (the
// web page keeps each answer as a record of its own in IndexedDB): the answers in the order
// they came, the element screens shown, every fact's memory and the review schedule, as the
// SQLite record has them. Answers kept by another session join it in their time's place.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "record/facts.h"
#include "record/learner_record.h"
#include "record/review_schedule.h"

namespace record {

class AnswerLog : public Recorder {
 public:
  // Told of each answer and screen this session adds, to keep it.
  std::function<void(const AnswerRow&)> on_answer;
  std::function<void(int64_t at, int number, const std::string& how)> on_shown;

  AnswerLog();

  // An answer or a screen kept before, or by another session.
  void Add(const AnswerRow& row);
  void AddShown(int64_t at, int number, const std::string& how);
  // Room for `more` answers to come.
  void Reserve(size_t more);
  // Many at once, in any order: each in its time's place as Add puts it.
  void AddAll(std::vector<AnswerRow> rows);
  // The answers of `rows` the log does not hold yet (HeldAnswers), added; those added.
  std::vector<AnswerRow> Import(std::vector<AnswerRow> rows);

  void Answer(const Element& element, Kind given, Kind asked, const std::string& typed,
              bool right) override;
  void Shown(const Element& element, const char* how) override;
  int ReviewPick(int low, int high, Kind given) override;
  void UseReview(bool review) { review_ = review; }

  const std::vector<AnswerRow>& Answers() const { return rows_; }
  // How many element screens were shown of each element, by atomic number (0 to 118).
  const std::vector<int>& ShownCounts() const { return shown_; }
  // Every fact's state, by Fact::Index().
  const std::vector<FactState>& Facts();
  // Every answer and screen held, a line each (AnswerLine, ShownLine), each ended by '\n': what
  // a page whose store was cleared keeps again.
  std::string Lines() const;
  // How many of the answers and screens held are `line` as Lines gives them.
  int Holding(const std::string& line) const;

 private:
  void Replay();

  std::vector<AnswerRow> rows_;
  // A screen shown: when, of which element, and how (an index of kShownHows).
  struct ShownRow {
    int64_t at;
    int16_t number;
    uint8_t how;
  };
  std::vector<int> shown_;
  std::vector<ShownRow> screens_;
  std::vector<FactState> facts_;
  fsrs::Model model_;
  Turns turns_;
  bool replay_ = false;  // an answer came in before the last: the facts are taken again
  bool review_ = false;
  std::unique_ptr<ReviewSchedule> schedule_;  // made at the first pick
};

// An answer or a screen as a line of text to keep, its fields parted by tabs (a tab, a line
// break or a backslash in a field written \t, \n, \\): "a", at, number, symbol, name, given,
// asked, answer, right (0 or 1); or "s", at, number, how.
std::string AnswerLine(const AnswerRow& row);
std::string ShownLine(int64_t at, int number, const std::string& how);
// Each line of `text` taken into `log`; false for a line that is neither, which is left out.
// A line is taken only as the program writes them (LineOk).
bool AddLines(AnswerLog& log, const std::string& text);
// Whether `line` is one the program writes: its time from 2000 to a day after now, an element
// of the table, kinds of question there are (given one, asked another), right 0 or 1, a way a
// screen is shown there is, and no field over 4 KiB.
bool LineOk(const std::string& line);

}  // namespace record
