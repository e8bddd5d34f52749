#include "record/review_schedule.h"

#include <algorithm>

namespace record {

namespace {

constexpr int64_t kDay = 24 * 60 * 60;
constexpr int64_t kIntervals[] = {1 * kDay, 3 * kDay, 7 * kDay, 21 * kDay};  // boxes 2 to 5
constexpr int kQuestionsAfterMiss = 2;

}  // namespace

std::vector<Standing> Standings(const std::vector<Answered>& answers) {
  std::vector<Standing> standing(kElements + 1);
  int last = 0;
  for (const Answered& a : answers) {
    // A turn asks two things of one element: a new element is the next question.
    if (a.number != last) {
      for (Standing& s : standing) ++s.since_miss;
    }
    last = a.number;
    if (a.number < 1 || a.number > kElements) continue;
    Standing& s = standing[size_t(a.number)];
    if (a.right) {
      s.box = std::min(std::max(s.box, 1) + 1, 5);
      s.due = a.at + kIntervals[s.box - 2];
      s.missed_last = false;
    } else {
      s.box = 1;
      s.due = a.at;
      s.since_miss = 0;
      s.missed_last = true;
    }
  }
  return standing;
}

int ChooseNext(const std::vector<Answered>& answers, int low, int high, int64_t now) {
  low = std::max(low, 1);
  high = std::min(high, kElements);
  const std::vector<Standing> standing = Standings(answers);
  int best = 0;
  int64_t best_due = 0;
  for (int n = low; n <= high; ++n) {
    const Standing& s = standing[size_t(n)];
    const bool due = s.box == 1 ? s.since_miss >= kQuestionsAfterMiss : s.box > 1 && s.due <= now;
    if (due && (best == 0 || s.due < best_due)) best = n, best_due = s.due;
  }
  if (best != 0) return best;
  for (int n = low; n <= high; ++n) {
    if (standing[size_t(n)].box == 0) return n;  // never asked
  }
  return 0;
}

}  // namespace record
