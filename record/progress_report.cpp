#include "record/progress_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

#include "record/calendar.h"
#include "record/element_names.h"
#include "record/periodic_layout.h"
#include "record/review_schedule.h"

namespace record {

namespace {

// The mark of each stand, and its colour where there are colours.
struct Look {
  char mark;
  const char* colour;
  const char* name;
};
const Look kLooks[] = {{'.', "\x1b[90m", "not met yet"},
                       {'x', "\x1b[1;31m", "missed last time"},
                       {'~', "\x1b[33m", "learning"},
                       {'+', "\x1b[1;32m", "known"}};

// A chance in whole percent: at most 99 (nothing is certain), so that cells never touch.
int Percent(double chance) {
  return std::min(99, int(std::lround(chance * 100)));
}

}  // namespace

std::string Count(int64_t n, const char* thing) {
  return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

namespace {
// A space no line breaks at: a control character, which no text shown holds.
constexpr char kUnbroken = '\x1f';
}  // namespace

std::string Unbroken(std::string text) {
  std::replace(text.begin(), text.end(), ' ', kUnbroken);
  return text;
}

std::string Wrapped(const std::string& text, size_t indent, size_t width) {
  std::string out, line;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out += line + "\n";
      line = std::string(indent, ' ') + word;
    } else {
      line += (line.empty() ? "" : " ") + word;
    }
    start = end + 1;
  }
  out += line + "\n";
  std::replace(out.begin(), out.end(), kUnbroken, ' ');
  return out;
}

std::string JsonText(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string TableMap(const std::vector<std::string>& symbols,
                     const std::function<std::string(int number)>& cell) {
  std::string out = "Group   ";
  for (int g = 1; g <= 18; ++g) {
    char head[8];
    std::snprintf(head, sizeof head, "%3d ", g);
    out += head;
  }
  while (out.back() == ' ') out.pop_back();
  out += "\n";
  std::vector<int> at(9 * 18, 0);
  for (int n = 1; n <= kElements; ++n) {
    int row = 0, col = 0;
    if (TablePosition(n, row, col)) at[size_t(row * 18 + col)] = n;
  }
  static const char* const kRowNames[] = {"Period 1", "2", "3", "4", "5", "6", "7", "La", "Ac"};
  for (int row = 0; row < 9; ++row) {
    if (row == 7) out += "\n";
    char name[16];
    std::snprintf(name, sizeof name, "%-8s", kRowNames[row]);
    std::string lines[3] = {name, std::string(8, ' '), std::string(8, ' ')};
    for (int col = 0; col < 18; ++col) {
      const int n = at[size_t(row * 18 + col)];
      if (n == 0) {
        for (std::string& line : lines) line += "    ";
        continue;
      }
      char text[16];
      std::snprintf(text, sizeof text, "%4d", n);
      lines[0] += text;
      std::snprintf(text, sizeof text, "%4.2s", symbols[size_t(n)].c_str());
      lines[1] += text;
      lines[2] += cell(n);
    }
    for (std::string& line : lines) {
      while (!line.empty() && line.back() == ' ') line.pop_back();
      if (!line.empty()) out += line + "\n";
    }
  }
  return out;
}

namespace {

// The map with the chances of recall and the marks under the symbols.
std::string MapRows(const Summary& summary, bool colour) {
  return TableMap(summary.symbols, [&summary, colour](int n) {
    const Look& look = kLooks[int(summary.stands[size_t(n)])];
    const double chance = summary.recall[size_t(n)];
    const std::string percent = chance < 0 ? "" : std::to_string(Percent(chance));
    char cell[16];
    std::snprintf(cell, sizeof cell, "%3s%c", percent.c_str(), look.mark);
    return colour ? std::string(look.colour) + cell + "\x1b[0m" : std::string(cell);
  });
}

const char* const kGivens[] = {"name", "number", "symbol"};

// The most missed: up to ten, the most misses first, then by number; with their names.
std::vector<std::pair<std::string, int>> MostMissed(const std::vector<AnswerRow>& rows) {
  std::map<int, int> misses;
  std::map<int, std::string> names;
  for (const AnswerRow& row : rows) {
    if (!row.right) ++misses[row.number];
    names[row.number] = row.name.empty() ? "element " + std::to_string(row.number) : row.name;
  }
  std::vector<std::pair<int, int>> missed(misses.begin(), misses.end());
  std::stable_sort(missed.begin(), missed.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  std::vector<std::pair<std::string, int>> out;
  for (size_t i = 0; i < missed.size() && i < 10; ++i) {
    out.emplace_back(names[missed[i].first], missed[i].second);
  }
  return out;
}

// A share in whole percent, rounded half up.
int Percentage(int part, int whole) {
  return (part * 200 + whole) / (2 * whole);
}

// The latest answers the schedule learns the learner from.
std::vector<Review> Latest(const std::vector<AnswerRow>& rows) {
  std::vector<Review> latest;
  for (size_t i = rows.size(); i-- > 0 && latest.size() < size_t(kScheduleWindow);) {
    Review review;
    if (ReviewOf(rows[i], review)) latest.push_back(review);
  }
  std::reverse(latest.begin(), latest.end());
  return latest;
}

// Where element `n` stands, from the states of its facts and the chances the schedule gives
// them: missed in its last turn, or known (every fact recalled nine times in ten now and a
// week from now), or learning.
Stand StandOf(int n, const std::vector<FactState>& facts, const ReviewSchedule& schedule,
              int64_t now) {
  const FactState* of = &facts[size_t(n * 9)];
  int64_t last_turn = 0;
  for (int i = 0; i < 9; ++i) last_turn = std::max(last_turn, of[i].reviews ? of[i].turn : 0);
  bool met = false, missed = false, known = true;
  for (int i = 0; i < 9; ++i) {
    const FactState& f = of[i];
    if (f.reviews == 0) continue;
    met = true;
    missed = missed || (f.turn == last_turn && !f.last_right);
    const Fact fact{n, Kind(i / 3), Kind(i % 3)};
    known = known && schedule.Chance(fact, now) >= 0.9 &&
            schedule.Chance(fact, now + 7 * kSecondsPerDay) >= 0.9;
  }
  return !met ? Stand::NotMet : missed ? Stand::Missed : known ? Stand::Known : Stand::Learning;
}

// What the chance of recall is, under the map or above the list.
std::string ChanceNote(const char* where, size_t width) {
  return Wrapped(std::string(where) +
                     "the chance, in %, that you recall it now (what you answered less than a "
                     "day ago counted as a day old: what was just shown stays in mind a while). "
                     "An element you learn here has its chance once you have answered " +
                     std::to_string(ReviewSchedule::kJudgedAfter) +
                     " questions half a day or more after you last met them: until then, how "
                     "long you keep what you learn is not known.",
                 0, width);
}

std::string Heading(int answers) {
  return "Tessivar: where you stand with each element (" + Count(answers, "answer") + " kept)";
}

// What follows the map or the list: the counts, today, the most missed, the shares.
std::string Totals(const Summary& summary, size_t width) {
  std::string out;
  for (int i = 0; i < 4; ++i) {
    out += std::string("  ") + kLooks[i].mark + " " + kLooks[i].name + ": " +
           std::to_string(summary.counts[size_t(i)]) + "\n";
  }
  out += "\n" + Wrapped("Today: " + Count(summary.today_answers, "answer") + ", " +
                            std::to_string(summary.today_missed) + " missed. Due by tomorrow: " +
                            Count(summary.due_tomorrow, "element") + ".",
                        2, width);
  out += Wrapped("Element screens seen in find and study: " + std::to_string(summary.screens_seen) +
                     ", of " + Count(summary.elements_seen, "element") + ".",
                 2, width);
  std::string missed = "Most missed:";
  if (summary.most_missed.empty()) missed += " none";
  for (size_t i = 0; i < summary.most_missed.size(); ++i) {
    missed += (i ? ", " : " ") + Unbroken(summary.most_missed[i].first + " (" +
                                          std::to_string(summary.most_missed[i].second) + ")");
  }
  out += "\n" + Wrapped(missed, 2, width);
  out += "\nRight answers by the kind of question:\n";
  for (size_t g = 0; g < 3; ++g) {
    const auto [right, asked] = summary.shares[g];
    char line[96];
    if (asked == 0) {
      std::snprintf(line, sizeof line, "  given the %-7s none asked yet\n", kGivens[g]);
    } else {
      std::snprintf(line, sizeof line, "  given the %-7s %3d%% of %d\n", kGivens[g],
                    Percentage(right, asked), asked);
    }
    out += line;
  }
  return out;
}

}  // namespace

std::vector<Stand> StandsOf(const std::vector<FactState>& facts, const std::vector<Review>& latest,
                            int64_t now) {
  const std::unique_ptr<ReviewSchedule> schedule = ScheduleFrom(latest, facts);
  std::vector<Stand> stands(kElements + 1, Stand::NotMet);
  for (int n = 1; n <= kElements; ++n) stands[size_t(n)] = StandOf(n, facts, *schedule, now);
  return stands;
}

Summary Summarize(const std::vector<AnswerRow>& rows, const std::vector<FactState>& facts,
                  const std::vector<int>& shown, int64_t now) {
  // The review schedule as it has learnt this learner: the chances shown are its own.
  const std::unique_ptr<ReviewSchedule> schedule = ScheduleFrom(Latest(rows), facts);
  const int today = CalendarDay(now);
  Summary s;
  s.stands.assign(kElements + 1, Stand::NotMet);
  s.recall.assign(kElements + 1, -1);
  s.symbols.assign(kElements + 1, "");
  s.names.assign(kElements + 1, "");
  for (int n = 1; n <= kElements; ++n)
    s.symbols[size_t(n)] = ElementSymbol(n), s.names[size_t(n)] = ElementName(n);
  for (int n = 1; n <= kElements; ++n) {
    const FactState* of = &facts[size_t(n * 9)];
    s.stands[size_t(n)] = StandOf(n, facts, *schedule, now);
    ++s.counts[size_t(s.stands[size_t(n)])];
    // The element's chance: its facts' together, where the schedule can tell each.
    double sum = 0;
    int reviewed = 0;
    bool due = false, told = true;
    for (int i = 0; i < 9; ++i) {
      if (of[i].reviews == 0) continue;
      const Fact fact{n, Kind(i / 3), Kind(i % 3)};
      const double chance = schedule->Chance(fact, now);
      told = told && chance >= 0;
      sum += chance;
      ++reviewed;
      due = due || schedule->Chance(fact, now + kSecondsPerDay) < 0.9;
    }
    // An element missed in its last turn is not shown as likely as one known, whatever its
    // other facts' chances.
    if (reviewed && told) {
      const double chance = sum / reviewed;
      s.recall[size_t(n)] = s.stands[size_t(n)] == Stand::Missed
                                ? std::min(chance, ReviewSchedule::kMissedAtMost)
                                : chance;
    }
    s.due_tomorrow += due;
  }
  for (const AnswerRow& row : rows) {
    if (row.number >= 1 && row.number <= kElements) {
      if (!row.symbol.empty()) s.symbols[size_t(row.number)] = row.symbol;
      if (!row.name.empty()) s.names[size_t(row.number)] = row.name;
    }
    if (CalendarDay(row.at) == today) ++s.today_answers, s.today_missed += !row.right;
    for (size_t g = 0; g < 3; ++g) {
      if (row.given != kGivens[g]) continue;
      s.shares[g].first += row.right;
      ++s.shares[g].second;
    }
  }
  for (size_t n = 1; n < shown.size() && n <= size_t(kElements); ++n) {
    s.screens_seen += shown[n];
    s.elements_seen += shown[n] > 0;
  }
  s.most_missed = MostMissed(rows);
  return s;
}

std::string ProgressReport(const Summary& summary, int answers, bool colour) {
  return Heading(answers) + "\n\n" + MapRows(summary, colour) + "\n" +
         ChanceNote("Under each element: its symbol, then its mark after ", kReportWidth) + "\n" +
         Totals(summary, kReportWidth);
}

std::string ProgressList(const Summary& summary, int answers, size_t width) {
  std::string out =
      Wrapped(Heading(answers) + ", an element a line.", 2, width) +
      ChanceNote("Each element: its number, symbol and name, where you stand, and ", width) + "\n";
  for (int n = 1; n <= kElements; ++n) {
    std::string line = std::to_string(n);
    const std::string& symbol = summary.symbols[size_t(n)];
    const std::string& name = summary.names[size_t(n)];
    if (!symbol.empty()) line += " " + symbol;
    if (!name.empty()) line += ", " + name;
    line += std::string(": ") + kLooks[int(summary.stands[size_t(n)])].name;
    const double chance = summary.recall[size_t(n)];
    if (chance >= 0) {
      line += ", " + std::to_string(Percent(chance)) + " % chance you recall it now";
    }
    out += Wrapped(line + ".", 2, width);
  }
  return out + "\n" + Totals(summary, width);
}

std::string ProgressJson(const Summary& summary) {
  std::string stands, symbols, recall;
  for (int n = 1; n <= kElements; ++n) {
    const char* comma = n > 1 ? "," : "";
    stands += comma + JsonText(kLooks[int(summary.stands[size_t(n)])].name);
    symbols += comma + JsonText(summary.symbols[size_t(n)]);
    char chance[16] = "null";
    if (summary.recall[size_t(n)] >= 0) {
      std::snprintf(chance, sizeof chance, "%.3f", summary.recall[size_t(n)]);
    }
    recall += comma + std::string(chance);
  }
  std::string out = "{\"stands\":[" + stands + "],\"symbols\":[" + symbols + "],\"recall\":[" +
                    recall + "],\"counts\":{";
  for (int i = 0; i < 4; ++i) {
    out += std::string(i ? "," : "") + JsonText(kLooks[i].name) + ":" +
           std::to_string(summary.counts[size_t(i)]);
  }
  out += "},\"today\":{\"answers\":" + std::to_string(summary.today_answers) +
         ",\"missed\":" + std::to_string(summary.today_missed) +
         "},\"due_tomorrow\":" + std::to_string(summary.due_tomorrow) +
         ",\"seen\":{\"screens\":" + std::to_string(summary.screens_seen) +
         ",\"elements\":" + std::to_string(summary.elements_seen) + "},\"missed\":[";
  for (size_t i = 0; i < summary.most_missed.size(); ++i) {
    out += std::string(i ? "," : "") + "[" + JsonText(summary.most_missed[i].first) + "," +
           std::to_string(summary.most_missed[i].second) + "]";
  }
  out += "],\"shares\":{";
  for (size_t g = 0; g < 3; ++g) {
    out += std::string(g ? "," : "") + JsonText(kGivens[g]) + ":[" +
           std::to_string(summary.shares[g].first) + "," +
           std::to_string(summary.shares[g].second) + "]";
  }
  return out + "},\"judged_after\":" + std::to_string(ReviewSchedule::kJudgedAfter) + "}";
}

std::string AnswersJson(const std::vector<AnswerRow>& rows) {
  std::string out = "[";
  for (size_t i = 0; i < rows.size(); ++i) {
    const AnswerRow& r = rows[i];
    out += std::string(i ? "," : "") + "{\"when\":" + JsonText(UtcText(r.at)) +
           ",\"number\":" + std::to_string(r.number) + ",\"symbol\":" + JsonText(r.symbol) +
           ",\"name\":" + JsonText(r.name) + ",\"given\":" + JsonText(r.given) +
           ",\"asked\":" + JsonText(r.asked) + ",\"answer\":" + JsonText(r.answer) +
           ",\"right\":" + (r.right ? "true" : "false") + "}";
  }
  return out + "]";
}

}  // namespace record
