#include "record/progress_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "record/calendar.h"
#include "record/periodic_layout.h"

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

// The percentage shown under an element: at most 99, so that cells never touch.
std::string Percent(double chance) {
  if (chance < 0) return "    ";
  char cell[16];
  std::snprintf(cell, sizeof cell, "%3d ", std::min(99, int(std::lround(chance * 100))));
  return cell;
}

// Each period in three lines: the numbers and marks, the symbols, the chances of recall.
std::string MapRows(const Summary& summary, bool colour) {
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
      const Look& look = kLooks[int(summary.stands[size_t(n)])];
      char cell[16];
      std::snprintf(cell, sizeof cell, "%3d%c", n, look.mark);
      lines[0] += colour ? std::string(look.colour) + cell + "\x1b[0m" : std::string(cell);
      std::snprintf(cell, sizeof cell, "%3.3s ", summary.symbols[size_t(n)].c_str());
      lines[1] += cell;
      lines[2] += Percent(summary.recall[size_t(n)]);
    }
    for (std::string& line : lines) {
      while (!line.empty() && line.back() == ' ') line.pop_back();
      if (!line.empty()) out += line + "\n";
    }
  }
  return out;
}

std::string CsvField(std::string field) {
  if (!field.empty() && std::string("=+-@\t\r").find(field[0]) != std::string::npos) {
    field.insert(0, "'");
  }
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string quoted = "\"";
  for (char c : field) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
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

// Where one element stands, from the states of its facts.
Stand StandOf(const FactState* facts, const fsrs::Model& model, int64_t now) {
  int64_t last_turn = 0;
  for (int i = 0; i < 9; ++i) last_turn = std::max(last_turn, facts[i].reviews ? facts[i].turn : 0);
  bool met = false, missed = false, known = true;
  for (int i = 0; i < 9; ++i) {
    const FactState& f = facts[i];
    if (f.reviews == 0) continue;
    met = true;
    missed = missed || (f.turn == last_turn && !f.last_right);
    known = known && RecallChance(f, model, now) >= 0.9 &&
            RecallChance(f, model, now + 7 * kSecondsPerDay) >= 0.9;
  }
  return !met ? Stand::NotMet : missed ? Stand::Missed : known ? Stand::Known : Stand::Learning;
}

std::string Json(const std::string& text) {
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

}  // namespace

Summary Summarize(const std::vector<AnswerRow>& rows, const std::vector<FactState>& facts,
                  const std::vector<int>& shown, int64_t now) {
  const fsrs::Model model;
  const int today = CalendarDay(now);
  Summary s;
  s.stands.assign(kElements + 1, Stand::NotMet);
  s.recall.assign(kElements + 1, -1);
  s.symbols.assign(kElements + 1, "");
  for (int n = 1; n <= kElements; ++n) {
    const FactState* of = &facts[size_t(n * 9)];
    s.stands[size_t(n)] = StandOf(of, model, now);
    ++s.counts[size_t(s.stands[size_t(n)])];
    double sum = 0;
    int reviewed = 0;
    bool due = false;
    for (int i = 0; i < 9; ++i) {
      if (of[i].reviews == 0) continue;
      sum += RecallChance(of[i], model, now);
      ++reviewed;
      due = due || DueDay(of[i], model) <= today + 1;
    }
    if (reviewed) s.recall[size_t(n)] = sum / reviewed;
    s.due_tomorrow += due;
  }
  for (const AnswerRow& row : rows) {
    if (row.number >= 1 && row.number <= kElements) s.symbols[size_t(row.number)] = row.symbol;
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
  std::string out =
      "Tessivar: where you stand with each element (" + std::to_string(answers) +
      " answers kept)\n\n" + MapRows(summary, colour) +
      "Under each element: its symbol and the chance, in %, that you recall it now.\n\n";
  for (int i = 0; i < 4; ++i) {
    out += std::string("  ") + kLooks[i].mark + " " + kLooks[i].name + ": " +
           std::to_string(summary.counts[size_t(i)]) + "\n";
  }
  out += "\nToday: " + std::to_string(summary.today_answers) + " answers, " +
         std::to_string(summary.today_missed) +
         " missed. Due by tomorrow: " + std::to_string(summary.due_tomorrow) + " elements.\n";
  out += "Element screens seen in find and study: " + std::to_string(summary.screens_seen) +
         ", of " + std::to_string(summary.elements_seen) + " elements.\n";
  out += "\nMost missed:";
  if (summary.most_missed.empty()) out += " none";
  for (size_t i = 0; i < summary.most_missed.size(); ++i) {
    out += (i ? ", " : " ") + summary.most_missed[i].first + " (" +
           std::to_string(summary.most_missed[i].second) + ")";
  }
  out += "\n\nRight answers by the kind of question:\n";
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

std::string AnswersCsv(const std::vector<AnswerRow>& rows) {
  std::string out = "when,number,symbol,name,given,asked,answer,right\r\n";
  for (const AnswerRow& r : rows) {
    out += CsvField(r.when) + "," + std::to_string(r.number) + "," + CsvField(r.symbol) + "," +
           CsvField(r.name) + "," + CsvField(r.given) + "," + CsvField(r.asked) + "," +
           CsvField(r.answer) + "," + (r.right ? "1" : "0") + "\r\n";
  }
  return out;
}

std::string ProgressJson(const Summary& summary, const std::vector<AnswerRow>& rows) {
  std::string stands, symbols, recall;
  for (int n = 1; n <= kElements; ++n) {
    const char* comma = n > 1 ? "," : "";
    stands += comma + Json(kLooks[int(summary.stands[size_t(n)])].name);
    symbols += comma + Json(summary.symbols[size_t(n)]);
    char chance[16] = "null";
    if (summary.recall[size_t(n)] >= 0) {
      std::snprintf(chance, sizeof chance, "%.3f", summary.recall[size_t(n)]);
    }
    recall += comma + std::string(chance);
  }
  std::string out = "{\"stands\":[" + stands + "],\"symbols\":[" + symbols + "],\"recall\":[" +
                    recall + "],\"counts\":{";
  for (int i = 0; i < 4; ++i) {
    out += std::string(i ? "," : "") + Json(kLooks[i].name) + ":" +
           std::to_string(summary.counts[size_t(i)]);
  }
  out += "},\"today\":{\"answers\":" + std::to_string(summary.today_answers) +
         ",\"missed\":" + std::to_string(summary.today_missed) +
         "},\"due_tomorrow\":" + std::to_string(summary.due_tomorrow) +
         ",\"seen\":{\"screens\":" + std::to_string(summary.screens_seen) +
         ",\"elements\":" + std::to_string(summary.elements_seen) + "},\"missed\":[";
  for (size_t i = 0; i < summary.most_missed.size(); ++i) {
    out += std::string(i ? "," : "") + "[" + Json(summary.most_missed[i].first) + "," +
           std::to_string(summary.most_missed[i].second) + "]";
  }
  out += "],\"shares\":{";
  for (size_t g = 0; g < 3; ++g) {
    out += std::string(g ? "," : "") + Json(kGivens[g]) + ":[" +
           std::to_string(summary.shares[g].first) + "," +
           std::to_string(summary.shares[g].second) + "]";
  }
  out += "},\"csv\":" + Json(AnswersCsv(rows)) + ",\"answers\":[";
  for (size_t i = 0; i < rows.size(); ++i) {
    const AnswerRow& r = rows[i];
    out += std::string(i ? "," : "") + "{\"when\":" + Json(r.when) +
           ",\"number\":" + std::to_string(r.number) + ",\"symbol\":" + Json(r.symbol) +
           ",\"name\":" + Json(r.name) + ",\"given\":" + Json(r.given) +
           ",\"asked\":" + Json(r.asked) + ",\"answer\":" + Json(r.answer) +
           ",\"right\":" + (r.right ? "true" : "false") + "}";
  }
  return out + "]}";
}

}  // namespace record
