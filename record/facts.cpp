#include "record/facts.h"

#include "record/calendar.h"

namespace record {

std::vector<Kind> AskedGiven(Kind given) {
  switch (given) {
    case Kind::Name:
      return {Kind::Number, Kind::Symbol};
    case Kind::Number:
      return {Kind::Name, Kind::Symbol};
    case Kind::Symbol:
      return {Kind::Name, Kind::Number};
  }
  return {};
}

bool KindFromName(const std::string& name, Kind& kind) {
  for (Kind k : {Kind::Name, Kind::Number, Kind::Symbol}) {
    if (name == KindName(k)) {
      kind = k;
      return true;
    }
  }
  return false;
}

int64_t Turns::Of(int64_t id, const Review& review) {
  // The questions of one turn come within minutes of each other.
  constexpr int64_t kWithin = 10 * 60;
  const int bit = 1 << int(review.fact.asked);
  const bool same = turn_ != 0 && review.fact.number == number_ && review.fact.given == given_ &&
                    (asked_ & bit) == 0 && review.at - last_at_ <= kWithin;
  if (!same) turn_ = id, number_ = review.fact.number, given_ = review.fact.given, asked_ = 0;
  asked_ |= bit;
  last_at_ = review.at;
  return turn_;
}

bool ReviewOf(const AnswerRow& row, Review& review) {
  review = Review{row.at, CalendarDay(row.at), {row.number}, row.right};
  return KindFromName(row.given, review.fact.given) && KindFromName(row.asked, review.fact.asked);
}

void TakeInTurn(std::vector<FactState>& facts, Turns& turns, const fsrs::Model& model, int64_t id,
                const Review& review) {
  const int64_t turn = turns.Of(id, review);
  if (review.fact.number >= 1 && review.fact.number <= kElements) {
    Take(facts[size_t(review.fact.Index())], model, review, turn);
  }
}

void Take(FactState& state, const fsrs::Model& model, const Review& review, int64_t turn) {
  const int days = state.memory.Known() ? review.day - state.last_day : 0;
  state.memory =
      model.Next(state.memory, days < 0 ? 0 : days, review.right ? fsrs::Good : fsrs::Again);
  if (state.reviews == 0) state.first_at = review.at;
  ++state.reviews;
  state.lapses += review.right ? 0 : 1;
  state.last_at = review.at;
  state.last_day = review.day;
  state.turn = turn;
  state.last_right = review.right;
}

double RecallChance(const FactState& state, const fsrs::Model& model, int64_t now) {
  if (!state.memory.Known()) return 0;
  return model.Retrievability(double(now - state.last_at) / kSecondsPerDay, state.memory.stability);
}

int DueDay(const FactState& state, const fsrs::Model& model) {
  return state.last_day + model.Interval(state.memory.stability);
}

}  // namespace record
