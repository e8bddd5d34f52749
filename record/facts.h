// The facts a quiz turn asks: of one element, its name, number or symbol, as asked given
// another. Each keeps its memory by FSRS-6 and when it was last reviewed, brought up to date
// answer by answer. A turn is one review of each fact it asks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "record/fsrs.h"
#include "record/learner_record.h"

namespace record {

inline constexpr int kElements = 118;

struct Fact {
  int number = 0;
  Kind given = Kind::Name, asked = Kind::Number;
  // A place of its own in a table of every fact: 1 to kElements, times 9.
  int Index() const { return number * 9 + int(given) * 3 + int(asked); }
};
inline constexpr int kFactSlots = (kElements + 1) * 9;

// The two facts a turn asks given `given`.
std::vector<Kind> AskedGiven(Kind given);
// The kind a record names ("name", "number", "symbol"); false for another word.
bool KindFromName(const std::string& name, Kind& kind);

// One answer as the schedule and the memories take it.
struct Review {
  int64_t at = 0;  // seconds since 1970, UTC
  int day = 0;     // the learner's calendar day (CalendarDay)
  Fact fact;
  bool right = false;
};

// An answer as the record keeps it.
struct AnswerRow {
  int64_t at = 0;  // seconds since 1970, UTC (shown as 2026-12-24T18:30:00Z: UtcText)
  int number = 0;
  std::string symbol, name, given, asked, answer;
  bool right = false;
};

// The review an answer kept is: false where it names no kind of question.
bool ReviewOf(const AnswerRow& row, Review& review);

struct FactState {
  fsrs::Memory memory;  // not known: never asked
  int64_t first_at = 0, last_at = 0;
  int last_day = 0;
  int reviews = 0, lapses = 0;
  int64_t turn = 0;  // the turn of its last review (its first answer's id)
  bool last_right = false;
};

// Which turn each answer belongs to: a turn asks each of its facts once, one after the other,
// of one element given one kind; its number is its first answer's.
class Turns {
 public:
  int64_t Of(int64_t id, const Review& review);

 private:
  int64_t turn_ = 0, last_at_ = 0;
  int number_ = 0, asked_ = 0;
  Kind given_ = Kind::Name;
};

// `review`, answer `id` of the record (ids rise), taken into the state of its fact in `facts`
// (by Fact::Index()), in its turn; an element out of the table changes nothing.
void TakeInTurn(std::vector<FactState>& facts, Turns& turns, const fsrs::Model& model, int64_t id,
                const Review& review);

// The fact's state after `review`: the first review of a day rates it, a later one on the same
// day is FSRS's short-term review.
void Take(FactState& state, const fsrs::Model& model, const Review& review, int64_t turn);

// Its chance of recall at `now` (seconds since 1970), by the time since its last review.
double RecallChance(const FactState& state, const fsrs::Model& model, int64_t now);
// The calendar day it is due again, at nine in ten.
int DueDay(const FactState& state, const fsrs::Model& model);

}  // namespace record
