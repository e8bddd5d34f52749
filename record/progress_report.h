// What the learner sees of their record: a map of the periodic table with every element
// marked by where they stand, its symbol and the chance they recall it now; the counts,
// today's answers, what is due by tomorrow, the most missed and the share of right answers
// for each kind of question.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "record/answer_csv.h"
#include "record/facts.h"

namespace record {

enum class Stand { NotMet, Missed, Learning, Known };

// Everything the report and the page show, by atomic number (1 to 118).
struct Summary {
  std::vector<Stand> stands;
  // The chance of recall now (the mean of its facts', as the review schedule has learnt the
  // learner); -1: not met.
  std::vector<double> recall;
  // As the element data has them, or the latest answer of the element where it names them.
  std::vector<std::string> symbols, names;
  std::array<int, 4> counts{};  // of each stand
  int today_answers = 0, today_missed = 0, due_tomorrow = 0;
  int screens_seen = 0, elements_seen = 0;               // element screens shown by find and study
  std::vector<std::pair<std::string, int>> most_missed;  // up to ten: name and misses
  std::array<std::pair<int, int>, 3> shares{};           // right and asked, given each kind
};

// Where the learner stands with each element: not met yet (never asked), missed last time (a
// miss in its last turn), known (every fact of it recalled nine times in ten now and still a
// week from now), learning (the rest). Due by tomorrow: an element with a fact below nine in
// ten a day from now.
// `shown`: the element screens shown of each element (Store::ShownCounts).
Summary Summarize(const std::vector<AnswerRow>& rows, const std::vector<FactState>& facts,
                  const std::vector<int>& shown, int64_t now);

// Where the learner stands with every element, by atomic number, as Summarize tells it: from
// their facts' states and their latest answers (at most kScheduleWindow, in order).
std::vector<Stand> StandsOf(const std::vector<FactState>& facts, const std::vector<Review>& latest,
                            int64_t now);

// "1 element", "2 elements".
std::string Count(int64_t n, const char* thing);
// The width of the report and of the map in it.
inline constexpr size_t kReportWidth = 80;
// `text` wrapped at its spaces within `width` columns, each later line indented by `indent`.
std::string Wrapped(const std::string& text, size_t indent = 2, size_t width = kReportWidth);
// `text` with spaces that Wrapped does not break a line at ("Argon (5)" kept on one line).
std::string Unbroken(std::string text);

// `text` as a JSON string, quoted.
std::string JsonText(const std::string& text);

// The periodic table in 80 columns, each period in three lines of cells four columns wide,
// right-aligned: the atomic numbers, the symbols (by atomic number), and `cell` of each element.
std::string TableMap(const std::vector<std::string>& symbols,
                     const std::function<std::string(int number)>& cell);

// The report, within 80 columns, words wrapped; `colour`: ANSI colours on the marks.
std::string ProgressReport(const Summary& summary, int answers, bool colour);
// The same with an element a line in place of the map, for a screen reader or a terminal too
// narrow for the map: its number, symbol and name, where it stands and its chance of recall;
// within `width` columns.
std::string ProgressList(const Summary& summary, int answers, size_t width = kReportWidth);

// The same for the web page to lay out: {"stands": [...118 words], "symbols": [...],
// "recall": [... 0 to 1, or null], "counts": {...}, "today": {"answers": n, "missed": n},
// "due_tomorrow": n, "seen": {"screens": n, "elements": n}, "missed": [[name, misses], ...],
// "shares": {"name": [right, asked], ...}}: as long for a record of a million answers as for
// an empty one (the answers themselves are AnswersCsv's and AnswersJson's, asked for apart).
std::string ProgressJson(const Summary& summary);
// Every answer as a JSON array of {"when", "number", "symbol", "name", "given", "asked",
// "answer", "right"}.
std::string AnswersJson(const std::vector<AnswerRow>& rows);

}  // namespace record
