#include "record/answer_log.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iterator>

#include "record/answer_csv.h"
#include "record/calendar.h"

namespace record {
namespace {

// The ways an element screen is shown, as its line names them.
constexpr const char* kShownHows[] = {"find", "sequential", "random"};

int ShownHowIndex(const std::string& how) {
  for (size_t i = 0; i < std::size(kShownHows); ++i) {
    if (how == kShownHows[i]) return int(i);
  }
  return -1;
}

}  // namespace

AnswerLog::AnswerLog() : shown_(kElements + 1, 0), facts_(kFactSlots) {}

void AnswerLog::Add(const AnswerRow& row) {
  // After every answer of the same second or earlier: answers come mostly in order.
  const auto place = std::upper_bound(rows_.begin(), rows_.end(), row.at,
                                      [](int64_t at, const AnswerRow& r) { return at < r.at; });
  const bool last = place == rows_.end();
  const auto id = int64_t(place - rows_.begin()) + 1;
  rows_.insert(place, row);
  Review review;
  if (!last) {
    replay_ = true;
    schedule_.reset();
  } else if (!replay_ && ReviewOf(row, review)) {
    TakeInTurn(facts_, turns_, model_, id, review);
    if (schedule_) schedule_->Take(review);
  }
}

void AnswerLog::AddShown(int64_t at, int number, const std::string& how) {
  const int index = ShownHowIndex(how);
  if (number < 1 || number > kElements || index < 0) return;
  ++shown_[size_t(number)];
  screens_.push_back({at, int16_t(number), uint8_t(index)});
}

std::string AnswerLog::Lines() const {
  std::string lines;
  for (const AnswerRow& row : rows_) lines += AnswerLine(row) + '\n';
  for (const ShownRow& screen : screens_) {
    lines += ShownLine(screen.at, screen.number, kShownHows[screen.how]) + '\n';
  }
  return lines;
}

void AnswerLog::Replay() {
  std::fill(facts_.begin(), facts_.end(), FactState{});
  turns_ = Turns();
  Review review;
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (ReviewOf(rows_[i], review)) TakeInTurn(facts_, turns_, model_, int64_t(i) + 1, review);
  }
  replay_ = false;
}

const std::vector<FactState>& AnswerLog::Facts() {
  if (replay_) Replay();
  return facts_;
}

void AnswerLog::Answer(const Element& element, Kind given, Kind asked, const std::string& typed,
                       bool right) {
  const int64_t at = Now();
  const AnswerRow row{
      at,    element.number, element.symbol, element.name, KindName(given), KindName(asked),
      typed, right};
  Add(row);
  if (on_answer) on_answer(row);
}

void AnswerLog::Shown(const Element& element, const char* how) {
  const int64_t at = Now();
  AddShown(at, element.number, how);
  if (on_shown) on_shown(at, element.number, how);
}

void AnswerLog::Reserve(size_t more) {
  // Room for a record read in long pieces: no more than it needs (a long record is most of the
  // page's memory), though a piece then moves what came before it. A few lines at a time grow
  // it as a vector does.
  if (more >= 1024 && rows_.capacity() < rows_.size() + more) rows_.reserve(rows_.size() + more);
}

void AnswerLog::AddAll(std::vector<AnswerRow> rows) {
  if (rows.empty()) return;
  const bool in_order = std::is_sorted(
      rows.begin(), rows.end(), [](const AnswerRow& a, const AnswerRow& b) { return a.at < b.at; });
  if (in_order && (rows_.empty() || rows_.back().at <= rows.front().at)) {
    for (const AnswerRow& row : rows) Add(row);
    return;
  }
  // Each after those of its second kept before, as Add places them; the facts taken again.
  rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()),
               std::make_move_iterator(rows.end()));
  std::stable_sort(rows_.begin(), rows_.end(),
                   [](const AnswerRow& a, const AnswerRow& b) { return a.at < b.at; });
  replay_ = true;
  schedule_.reset();
}

std::vector<AnswerRow> AnswerLog::Import(std::vector<AnswerRow> rows) {
  HeldAnswers held;
  for (const AnswerRow& r : rows_) held.Hold(r.at, r.number, r.given, r.asked, r.answer, r.right);
  std::vector<AnswerRow> added = held.NotHeld(std::move(rows));
  AddAll(added);
  return added;
}

int AnswerLog::ReviewPick(int low, int high, Kind given) {
  if (!review_) return 0;
  if (!schedule_) {
    Facts();
    std::vector<Review> latest;
    Review review;
    const size_t from = rows_.size() > size_t(kScheduleWindow) ? rows_.size() - kScheduleWindow : 0;
    for (size_t i = from; i < rows_.size(); ++i) {
      if (ReviewOf(rows_[i], review)) latest.push_back(review);
    }
    schedule_ = ScheduleFrom(latest, facts_);
  }
  return schedule_->Choose(low, high, given, Now());
}

namespace {

std::string Escaped(const std::string& field) {
  std::string out;
  for (char c : field) {
    if (c == '\\' || c == '\t' || c == '\n') out += '\\';
    out += c == '\t' ? 't' : c == '\n' ? 'n' : c;
  }
  return out;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields(1);
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\t') {
      fields.emplace_back();
    } else if (line[i] == '\\' && i + 1 < line.size()) {
      const char c = line[++i];
      fields.back() += c == 't' ? '\t' : c == 'n' ? '\n' : c;
    } else {
      fields.back() += line[i];
    }
  }
  return fields;
}

bool Integer(const std::string& text, int64_t& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtoll(text.c_str(), &end, 10);
  return errno == 0 && *end == '\0';
}

// What a line may hold, as the program writes them: a time from 2000 to a day after now, an
// element of the table, the kinds of question and the ways a screen is shown there are, and
// fields of a few kilobytes at most (a typed entry takes 255 characters).
constexpr int64_t kEarliest = 946'684'800;  // 2000-01-01T00:00:00Z
constexpr size_t kLongestLine = 8192, kLongestField = 4096;

bool TimeOk(const std::string& text, int64_t& at) {
  return Integer(text, at) && at >= kEarliest && at <= Now() + kSecondsPerDay;
}

bool ElementOk(const std::string& text, int64_t& number) {
  return Integer(text, number) && number >= 1 && number <= kElements;
}

// A line the program wrote, its fields and its time and element as numbers.
struct CheckedLine {
  std::vector<std::string> fields;  // none for a line the program does not write
  int64_t at = 0, number = 0;
};

CheckedLine Checked(const std::string& line) {
  if (line.size() > kLongestLine) return {};
  CheckedLine c{Fields(line)};
  const std::vector<std::string>& f = c.fields;
  Kind given{}, asked{};
  const bool placed = f.size() >= 4 && TimeOk(f[1], c.at) && ElementOk(f[2], c.number);
  if (placed && f[0] == "a" && f.size() == 9 && f[3].size() <= 3 && f[4].size() <= 64 &&
      KindFromName(f[5], given) && KindFromName(f[6], asked) && given != asked &&
      f[7].size() <= kLongestField && (f[8] == "0" || f[8] == "1")) {
    return c;
  }
  if (placed && f[0] == "s" && f.size() == 4 && ShownHowIndex(f[3]) >= 0) {
    return c;
  }
  return {};
}

// A line taken into `log`: a screen at once, an answer at once where it comes after every
// answer kept (as answers mostly come), else into `earlier`; false for a line the program does
// not write.
bool AddLine(AnswerLog& log, const std::string& line, std::vector<AnswerRow>& earlier) {
  const CheckedLine c = Checked(line);
  const std::vector<std::string>& f = c.fields;
  if (f.empty()) return false;
  const int number = int(c.number);
  if (f[0] == "s") {
    log.AddShown(c.at, number, f[3]);
    return true;
  }
  AnswerRow row{c.at, number, f[3], f[4], f[5], f[6], f[7], f[8] == "1"};
  if (earlier.empty() && (log.Answers().empty() || log.Answers().back().at <= c.at)) {
    log.Add(row);
  } else {
    earlier.push_back(std::move(row));
  }
  return true;
}

}  // namespace

int AnswerLog::Holding(const std::string& line) const {
  const CheckedLine c = Checked(line);
  if (c.fields.empty()) return 0;
  int count = 0;
  if (c.fields[0] == "s") {
    const int how = ShownHowIndex(c.fields[3]);
    for (const ShownRow& screen : screens_) {
      count += screen.at == c.at && screen.number == c.number && screen.how == how;
    }
    return count;
  }
  auto row = std::lower_bound(rows_.begin(), rows_.end(), c.at,
                              [](const AnswerRow& r, int64_t at) { return r.at < at; });
  for (; row != rows_.end() && row->at == c.at; ++row) count += AnswerLine(*row) == line;
  return count;
}

bool LineOk(const std::string& line) {
  return !Checked(line).fields.empty();
}

std::string AnswerLine(const AnswerRow& row) {
  std::string line = "a\t" + std::to_string(row.at) + '\t' + std::to_string(row.number);
  for (const std::string* field : {&row.symbol, &row.name, &row.given, &row.asked, &row.answer}) {
    line += '\t' + Escaped(*field);
  }
  return line + (row.right ? "\t1" : "\t0");
}

std::string ShownLine(int64_t at, int number, const std::string& how) {
  return "s\t" + std::to_string(at) + '\t' + std::to_string(number) + '\t' + Escaped(how);
}

bool AddLines(AnswerLog& log, const std::string& text) {
  bool all = true;
  std::vector<AnswerRow> earlier;
  log.Reserve(size_t(std::count(text.begin(), text.end(), '\n')) + 1);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) all = AddLine(log, text.substr(start, end - start), earlier) && all;
    start = end + 1;
  }
  log.AddAll(std::move(earlier));
  return all;
}

}  // namespace record
