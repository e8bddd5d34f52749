#include "record/progress_report.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "record/periodic_layout.h"
#include "record/review_schedule.h"

namespace record {

namespace {

constexpr int kKnownBox = 4;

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

std::string MapRows(const std::vector<Stand>& stands, bool colour) {
  std::string grid[9];
  for (std::string& row : grid) row.assign(18 * 4, ' ');
  std::string out = "Group   ";
  for (int g = 1; g <= 18; ++g) {
    char head[8];
    std::snprintf(head, sizeof head, "%3d ", g);
    out += head;
  }
  while (out.back() == ' ') out.pop_back();
  out += "\n";
  std::vector<std::string> cells(9 * 18);
  for (int n = 1; n <= kElements; ++n) {
    int row = 0, col = 0;
    if (!TablePosition(n, row, col)) continue;
    const Look& look = kLooks[int(stands[size_t(n)])];
    char cell[8];
    std::snprintf(cell, sizeof cell, "%3d%c", n, look.mark);
    cells[size_t(row * 18 + col)] =
        colour ? std::string(look.colour) + cell + "\x1b[0m" : std::string(cell);
  }
  static const char* const kRowNames[] = {"Period 1", "2", "3", "4", "5", "6", "7", "La", "Ac"};
  for (int row = 0; row < 9; ++row) {
    if (row == 7) out += "\n";
    char name[16];
    std::snprintf(name, sizeof name, "%-8s", kRowNames[row]);
    std::string line = name;
    for (int col = 0; col < 18; ++col) {
      const std::string& cell = cells[size_t(row * 18 + col)];
      line += cell.empty() ? "    " : cell;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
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

// The right answers and all answers to the questions that gave `given`.
std::pair<int, int> Share(const std::vector<AnswerRow>& rows, const char* given) {
  int asked = 0, right = 0;
  for (const AnswerRow& row : rows) {
    if (row.given != given) continue;
    ++asked;
    right += row.right;
  }
  return {right, asked};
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

std::vector<Stand> Stands(const std::vector<AnswerRow>& rows) {
  std::vector<Answered> answered;
  for (const AnswerRow& row : rows) answered.push_back({row.at, row.number, row.right});
  const std::vector<Standing> standing = Standings(answered);
  std::vector<Stand> stands(kElements + 1, Stand::NotMet);
  for (int n = 1; n <= kElements; ++n) {
    const Standing& s = standing[size_t(n)];
    if (s.box == 0) continue;
    stands[size_t(n)] = s.missed_last        ? Stand::Missed
                        : s.box >= kKnownBox ? Stand::Known
                                             : Stand::Learning;
  }
  return stands;
}

std::string ProgressReport(const std::vector<AnswerRow>& rows, bool colour) {
  const std::vector<Stand> stands = Stands(rows);
  std::string out = "Tessivar: where you stand with each element (" + std::to_string(rows.size()) +
                    " answers kept)\n\n" + MapRows(stands, colour) + "\n";
  int counts[4] = {};
  for (int n = 1; n <= kElements; ++n) ++counts[int(stands[size_t(n)])];
  for (int i = 0; i < 4; ++i) {
    out += std::string("  ") + kLooks[i].mark + " " + kLooks[i].name + ": " +
           std::to_string(counts[i]) + "\n";
  }
  const auto missed = MostMissed(rows);
  out += "\nMost missed:";
  if (missed.empty()) out += " none";
  for (size_t i = 0; i < missed.size(); ++i) {
    out += (i ? ", " : " ") + missed[i].first + " (" + std::to_string(missed[i].second) + ")";
  }
  out += "\n\nRight answers by the kind of question:\n";
  for (const char* given : kGivens) {
    const auto [right, asked] = Share(rows, given);
    char line[96];
    if (asked == 0) {
      std::snprintf(line, sizeof line, "  given the %-7s none asked yet\n", given);
    } else {
      std::snprintf(line, sizeof line, "  given the %-7s %3d%% of %d\n", given, right * 100 / asked,
                    asked);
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

std::string ProgressJson(const std::vector<AnswerRow>& rows) {
  const std::vector<Stand> stands = Stands(rows);
  std::string out = "{\"stands\":[";
  int counts[4] = {};
  for (int n = 1; n <= kElements; ++n) {
    ++counts[int(stands[size_t(n)])];
    out += std::string(n > 1 ? "," : "") + Json(kLooks[int(stands[size_t(n)])].name);
  }
  out += "],\"counts\":{";
  for (int i = 0; i < 4; ++i) {
    out += std::string(i ? "," : "") + Json(kLooks[i].name) + ":" + std::to_string(counts[i]);
  }
  out += "},\"missed\":[";
  const auto missed = MostMissed(rows);
  for (size_t i = 0; i < missed.size(); ++i) {
    out += std::string(i ? "," : "") + "[" + Json(missed[i].first) + "," +
           std::to_string(missed[i].second) + "]";
  }
  out += "],\"shares\":{";
  for (const char* given : kGivens) {
    const auto [right, asked] = Share(rows, given);
    out += std::string(given == kGivens[0] ? "" : ",") + Json(given) + ":[" +
           std::to_string(right) + "," + std::to_string(asked) + "]";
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
