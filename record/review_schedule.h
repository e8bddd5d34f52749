// Which element the quiz asks next when review is asked for: Leitner boxes kept from the
// answers. A miss puts the element in the first box, to be asked again after at most two
// other questions; each right answer moves it up a box, due again after 1, 3, 7 and then 21
// days. What is due comes first, the longest overdue before the others; then the elements
// never asked; then one at random.
#pragma once

#include <cstdint>
#include <vector>

namespace record {

struct Answered {
  int64_t at = 0;  // seconds since 1970, UTC
  int number = 0;
  bool right = false;
};

struct Standing {
  int box = 0;         // 0: never asked; 1: missed last; 2 to 5: right so many times since
  int64_t due = 0;     // when it is due again (the first box: the miss)
  int since_miss = 0;  // questions asked since its last miss (the first box)
  bool missed_last = false;
};

// Every element's standing after `answers` (in the order given), by atomic number (1 to 118).
std::vector<Standing> Standings(const std::vector<Answered>& answers);

// The element to ask from `low` to `high` at `now`; 0 where none is due and none is new (the
// quiz then picks at random).
int ChooseNext(const std::vector<Answered>& answers, int low, int high, int64_t now);

inline constexpr int kElements = 118;

}  // namespace record
