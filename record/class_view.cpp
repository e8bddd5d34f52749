#include "record/class_view.h"

#include <algorithm>
#include <cstdio>

#include "record/answer_csv.h"
#include "record/calendar.h"
#include "record/element_names.h"
#include "record/progress_report.h"
#include "record/review_schedule.h"

namespace record {

int LearnerResult::Known() const {
  return int(std::count(knows.begin(), knows.end(), true));
}

// CalendarDay at most once a quarter hour of the learner's answers: a local day begins on a
// quarter hour in every time zone there is.
int LearnerTally::DayOf(int64_t at) {
  constexpr int64_t kQuarter = 15 * 60;
  const int64_t bucket = at >= 0 ? at / kQuarter : (at - kQuarter + 1) / kQuarter;
  if (bucket != day_bucket_) day_bucket_ = bucket, day_ = CalendarDay(at);
  return day_;
}

void LearnerTally::Take(const AnswerRow& row) {
  Fact fact{row.number};
  if (row.number < 1 || row.number > kElements || !KindFromName(row.given, fact.given) ||
      !KindFromName(row.asked, fact.asked)) {
    return;
  }
  answers_.push_back({row.at, DayOf(row.at), int16_t(fact.Index()), row.right});
}

LearnerResult LearnerTally::Result(std::string name, int64_t now) {
  std::stable_sort(answers_.begin(), answers_.end(),
                   [](const Answer& a, const Answer& b) { return a.at < b.at; });
  LearnerResult r;
  r.name = std::move(name);
  r.answers = int64_t(answers_.size());
  r.knows.assign(kElements + 1, false);
  r.misses.assign(kElements + 1, 0);
  std::vector<FactState> facts(kFactSlots);
  const fsrs::Model model;
  Turns turns;
  std::vector<Review> latest;
  for (size_t i = 0; i < answers_.size(); ++i) {
    const Answer& a = answers_[i];
    const Review review{
        a.at, a.day, {a.fact / 9, Kind((a.fact % 9) / 3), Kind(a.fact % 3)}, a.right};
    TakeInTurn(facts, turns, model, int64_t(i + 1), review);
    if (answers_.size() - i <= size_t(kScheduleWindow)) latest.push_back(review);
    r.days += i == 0 || a.day != answers_[i - 1].day;
    r.misses[size_t(review.fact.number)] += !a.right;
  }
  if (answers_.empty()) return r;
  r.last_day = answers_.back().day;
  const std::vector<Stand> stands = StandsOf(facts, latest, now);
  for (int n = 1; n <= kElements; ++n) r.knows[size_t(n)] = stands[size_t(n)] == Stand::Known;
  return r;
}

bool EndsInCsv(const std::string& name) {
  return name.size() > 4 && name.compare(name.size() - 4, 4, ".csv") == 0;
}

std::string LearnerOf(const std::string& file) {
  const size_t slash = file.find_last_of('/');
  std::string name = file.substr(slash == std::string::npos ? 0 : slash + 1);
  if (EndsInCsv(name)) name.resize(name.size() - 4);
  return name;
}

namespace {

// The folders of `file`'s path, the outermost first ("." left out).
std::vector<std::string> FoldersOf(const std::string& file) {
  std::vector<std::string> folders;
  const size_t end = file.find_last_of('/');
  for (size_t start = 0; end != std::string::npos && start < end;) {
    const size_t slash = file.find('/', start);
    const std::string folder = file.substr(start, slash - start);
    if (!folder.empty() && folder != ".") folders.push_back(folder);
    start = slash + 1;
  }
  return folders;
}

}  // namespace

std::vector<std::string> LearnersOf(const std::vector<std::string>& files) {
  std::vector<std::string> shown;
  std::vector<std::vector<std::string>> folders;
  for (const std::string& file : files) {
    shown.push_back(LearnerOf(file));
    folders.push_back(FoldersOf(file));
  }
  // Each name that two files share takes the next of its folders, until none is shared.
  for (size_t depth = 1;; ++depth) {
    std::vector<std::string> next = shown;
    bool longer = false;
    for (size_t i = 0; i < files.size(); ++i) {
      if (std::count(shown.begin(), shown.end(), shown[i]) == 1 || folders[i].size() < depth) {
        continue;
      }
      next[i] = folders[i][folders[i].size() - depth] + "/" + shown[i];
      longer = true;
    }
    if (!longer) return shown;
    shown = std::move(next);
  }
}

void ClassReading::Begin(const std::string& file, const std::string& name) {
  file_ = file, name_ = name;
  tally_ = std::make_unique<LearnerTally>();
  reader_ = std::make_unique<AnswerCsvReader>([this](const AnswerRow& row) { tally_->Take(row); });
}

void ClassReading::Feed(const char* data, size_t size) {
  if (reader_) reader_->Feed(data, size);
}

void ClassReading::End() {
  if (!reader_) return;
  reader_->End();
  if (reader_->fault_count() == 0) {
    learners_.push_back(tally_->Result(name_, now_));
  } else {
    const CsvFault& first = reader_->faults().front();
    const int64_t more = reader_->fault_count() - 1;
    left_out_.push_back(
        file_ + " line " + std::to_string(first.line) + ": " + first.reason +
        (first.value.empty() ? "" : ": " + (shown_ ? shown_(first.value) : first.value)) +
        (more > 0 ? " (and " + Count(more, "more line") + ")" : ""));
  }
  reader_.reset(), tally_.reset();
}

void ClassReading::Unread(const std::string& why) {
  left_out_.push_back(file_ + ": " + why);
  reader_.reset(), tally_.reset();
}

ClassView ClassOf(std::vector<LearnerResult> learners) {
  ClassView view;
  view.known_by.assign(kElements + 1, 0);
  view.missed_by.assign(kElements + 1, 0);
  view.misses.assign(kElements + 1, 0);
  for (const LearnerResult& learner : learners) {
    view.answers += learner.answers;
    for (size_t n = 1; n <= size_t(kElements); ++n) {
      view.known_by[n] += learner.knows[n];
      view.missed_by[n] += learner.misses[n] > 0;
      view.misses[n] += learner.misses[n];
    }
  }
  view.learners = std::move(learners);
  return view;
}

namespace {

std::string DayText(int day) {
  return day < 0 ? "-" : UtcText(int64_t(day) * kSecondsPerDay).substr(0, 10);
}

// The elements missed most often, up to ten, the most first, then by number.
std::vector<int> MostMissed(const ClassView& view) {
  std::vector<int> order;
  for (int n = 1; n <= kElements; ++n) {
    if (view.misses[size_t(n)] > 0) order.push_back(n);
  }
  std::stable_sort(order.begin(), order.end(), [&view](int a, int b) {
    return view.misses[size_t(a)] > view.misses[size_t(b)];
  });
  if (order.size() > 10) order.resize(10);
  return order;
}

// The learner's name in a column `width` wide; a longer one whole on a line of its own, the
// column left blank under it: names that begin alike are never cut to one (columns count
// characters, not the bytes of UTF-8).
std::string NameColumn(const std::string& name, size_t width) {
  size_t columns = 0;
  for (char c : name) columns += (c & 0xC0) != 0x80;
  if (columns > width) return name + "\n" + std::string(width, ' ');
  return name + std::string(width - columns, ' ');
}

}  // namespace

namespace {

std::string ClassHeading(const ClassView& view) {
  return "Tessivar: a class of " + Count(int64_t(view.learners.size()), "learner") + ", " +
         Count(view.answers, "answer");
}

std::string KnownNote(const ClassView& view) {
  return "how many of the class (" + Count(int64_t(view.learners.size()), "learner") +
         ") know it now (every fact of it recalled nine times in ten now and a week from now, as "
         "review judges each learner)";
}

std::string MostMissedLine(const ClassView& view, size_t width) {
  std::string missed = "Most missed by the class:";
  const std::vector<int> most = MostMissed(view);
  if (most.empty()) missed += " none";
  for (size_t i = 0; i < most.size(); ++i) {
    const size_t n = size_t(most[i]);
    missed += std::string(i ? ", " : " ") +
              Unbroken(std::string(ElementName(int(n))) + " (" + std::to_string(view.misses[n]) +
                       " by " + Count(view.missed_by[n], "learner") + ")");
  }
  return Wrapped(missed + ".", 2, width);
}

std::string LeftOut(const std::vector<std::string>& left_out, size_t width) {
  if (left_out.empty()) return "";
  std::string out = "\n" + Wrapped("Left out, not read as a learner's answers (" +
                                       Count(int64_t(left_out.size()), "file") + "):",
                                   0, width);
  for (const std::string& file : left_out) out += "  " + Wrapped(file, 4, width - 2);
  return out;
}

}  // namespace

std::string ClassReport(const ClassView& view, const std::vector<std::string>& left_out) {
  std::vector<std::string> symbols(kElements + 1);
  for (int n = 1; n <= kElements; ++n) symbols[size_t(n)] = ElementSymbol(n);
  std::string out = Wrapped(ClassHeading(view) + ".") + "\n";
  out += TableMap(symbols, [&view](int n) {
    char cell[16];
    std::snprintf(cell, sizeof cell, "%4d", view.known_by[size_t(n)]);
    return std::string(cell);
  });
  out += "\n" + Wrapped("Under each element: its symbol, then " + KnownNote(view) + ".", 0);
  out += "\n" + MostMissedLine(view, kReportWidth) + "\n";
  out += "Learner                         Answers   Days  Known  Last day\n";
  for (const LearnerResult& l : view.learners) {
    char figures[80];
    std::snprintf(figures, sizeof figures, " %8lld %6d %6d  %s\n",
                  static_cast<long long>(l.answers), l.days, l.Known(),
                  DayText(l.last_day).c_str());
    out += NameColumn(l.name, 30) + figures;
  }
  return out + LeftOut(left_out, kReportWidth);
}

std::string ClassList(const ClassView& view, const std::vector<std::string>& left_out,
                      size_t width) {
  const int size = int(view.learners.size());
  const char* const learners =
      "Each learner: their answers, the days they answered on, the elements they know now and "
      "their last day.";
  std::string out =
      Wrapped(ClassHeading(view) + ": a line a learner, then an element a line.", 2, width) + "\n" +
      Wrapped(learners, 0, width);
  for (const LearnerResult& l : view.learners) {
    std::string line = l.name + ": " + Count(l.answers, "answer") + ", " + Count(l.days, "day") +
                       ", " + Count(l.Known(), "element") + " known";
    if (l.last_day >= 0) line += ", last on " + DayText(l.last_day);
    out += Wrapped(line + ".", 2, width);
  }
  out += "\n" + Wrapped("Each element: its number, symbol and name, " + KnownNote(view) +
                            ", and how often it was missed.",
                        0, width);
  for (int n = 1; n <= kElements; ++n) {
    const size_t e = size_t(n);
    std::string line = std::to_string(n) + " " + ElementSymbol(n) + ", " + ElementName(n) +
                       ": known by " + std::to_string(view.known_by[e]) + " of " +
                       std::to_string(size);
    if (view.misses[e] > 0) {
      line += ", missed " + Count(view.misses[e], "time") + " by " +
              Count(view.missed_by[e], "learner");
    }
    out += Wrapped(line + ".", 2, width);
  }
  return out + "\n" + MostMissedLine(view, width) + LeftOut(left_out, width);
}

std::string ClassCsv(const ClassView& view) {
  std::string out = "learner,answers,days,known,last_day\r\n";
  for (const LearnerResult& l : view.learners) {
    out += CsvField(l.name) + "," + std::to_string(l.answers) + "," + std::to_string(l.days) + "," +
           std::to_string(l.Known()) + "," + (l.last_day < 0 ? "" : DayText(l.last_day)) + "\r\n";
  }
  out += "\r\nnumber,symbol,name,known_by,missed,missed_by\r\n";
  for (int n = 1; n <= kElements; ++n) {
    out += std::to_string(n) + "," + ElementSymbol(n) + "," + ElementName(n) + "," +
           std::to_string(view.known_by[size_t(n)]) + "," + std::to_string(view.misses[size_t(n)]) +
           "," + std::to_string(view.missed_by[size_t(n)]) + "\r\n";
  }
  return out;
}

std::string ClassJson(const ClassView& view, const std::vector<std::string>& left_out) {
  std::string out = "{\"learners\":[";
  for (size_t i = 0; i < view.learners.size(); ++i) {
    const LearnerResult& l = view.learners[i];
    out += std::string(i ? "," : "") + "[" + JsonText(l.name) + "," + std::to_string(l.answers) +
           "," + std::to_string(l.days) + "," + std::to_string(l.Known()) + "," +
           JsonText(l.last_day < 0 ? "" : DayText(l.last_day)) + "]";
  }
  out += "],\"elements\":[";
  for (size_t n = 1; n <= size_t(kElements); ++n) {
    out += std::string(n > 1 ? "," : "") + "[" + std::to_string(view.known_by[n]) + "," +
           std::to_string(view.misses[n]) + "," + std::to_string(view.missed_by[n]) + "]";
  }
  out += "],\"answers\":" + std::to_string(view.answers) + ",\"most_missed\":[";
  const std::vector<int> most = MostMissed(view);
  for (size_t i = 0; i < most.size(); ++i) out += (i ? "," : "") + std::to_string(most[i]);
  out += "],\"left_out\":[";
  for (size_t i = 0; i < left_out.size(); ++i) out += (i ? "," : "") + JsonText(left_out[i]);
  return out + "]}";
}

}  // namespace record
