// What the learner sees of their record: a map of the periodic table with every element
// marked by where they stand, the counts, the most missed and the share of right answers for
// each kind of question; and every answer as CSV.
#pragma once

#include <string>
#include <vector>

#include "record/store.h"

namespace record {

enum class Stand { NotMet, Missed, Learning, Known };

// Where the learner stands with each element (by atomic number, 1 to 118): not met yet (never
// asked), missed last time, learning (right last time), known (right three times or more in a
// row: its box 4 or higher).
std::vector<Stand> Stands(const std::vector<AnswerRow>& rows);

// The report, within 80 columns; `colour`: ANSI colours beside the marks.
std::string ProgressReport(const std::vector<AnswerRow>& rows, bool colour);

// Every answer, one row each, under the header when,number,symbol,name,given,asked,answer,right
// (RFC 4180; a field a spreadsheet would take for a formula starts with a ').
std::string AnswersCsv(const std::vector<AnswerRow>& rows);

// The same for the web page to lay out: {"stands": [...118 words], "counts": {...},
// "missed": [[name, misses], ...], "shares": {"name": [right, asked], ...}, "csv": "...",
// "answers": [{...}, ...]}.
std::string ProgressJson(const std::vector<AnswerRow>& rows);

}  // namespace record
