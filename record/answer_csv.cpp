#include "record/answer_csv.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "record/calendar.h"
#include "record/element_names.h"

namespace record {

namespace {

// The characters a spreadsheet takes a field starting with for a formula.
constexpr const char* kFormulaStarts = "=+-@\t\r";

// What a line may hold: fields of a few kilobytes (a typed entry takes 255 characters), a time
// from 2000 to a day after now.
constexpr size_t kLongestField = 4096, kLongestRecord = 8 * kLongestField + 64;
constexpr int64_t kEarliest = 946'684'800;  // 2000-01-01T00:00:00Z

bool IsNumber(const std::string& text, int& value) {
  if (text.empty() || text.size() > 3) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

// A field of the file as the program meant it: the ' it puts before a formula taken off; false
// for a field that is a formula as it stands (a spreadsheet's, or typed into the file).
bool Defused(std::string& field) {
  if (field.size() >= 2 && field[0] == '\'' && std::strchr(kFormulaStarts, field[1]) != nullptr) {
    field.erase(0, 1);
    return true;
  }
  return field.empty() || std::strchr(kFormulaStarts, field[0]) == nullptr;
}

}  // namespace

std::string CsvField(std::string field) {
  if (!field.empty() && std::strchr(kFormulaStarts, field[0]) != nullptr) field.insert(0, "'");
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string quoted = "\"";
  for (char c : field) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string AnswersCsv(const std::vector<AnswerRow>& rows) {
  std::string out = std::string(kCsvHeader) + "\r\n";
  for (const AnswerRow& r : rows) {
    out += UtcText(r.at) + "," + std::to_string(r.number) + "," + CsvField(r.symbol) + "," +
           CsvField(r.name) + "," + CsvField(r.given) + "," + CsvField(r.asked) + "," +
           CsvField(r.answer) + "," + (r.right ? "1" : "0") + "\r\n";
  }
  return out;
}

AnswerCsvReader::AnswerCsvReader(std::function<void(const AnswerRow&)> take)
    : take_(std::move(take)), fields_(1) {}

void AnswerCsvReader::Feed(const char* data, size_t size) {
  static constexpr char kMark[] = "\xEF\xBB\xBF";  // a byte-order mark, as some editors write
  for (size_t i = 0; i < size && Wants(); ++i) {
    if (mark_ >= 0) {  // the file's first bytes, held while they may be the mark
      if (data[i] == kMark[mark_]) {
        if (++mark_ == 3) mark_ = -1;
        continue;
      }
      const int held = mark_;
      mark_ = -1;
      for (int k = 0; k < held; ++k) Byte(kMark[k]);
    }
    Byte(data[i]);
  }
}

void AnswerCsvReader::Byte(char c) {
  if (c == '\n') ++line_;
  if (++record_bytes_ > kLongestRecord) {
    // No line of answers is so long: told now, and nothing read further (a file may have no
    // end, nor another line: a device, a program that never stops).
    if (header_seen_) {
      Fault("a line of over " + std::to_string(kLongestRecord) + " bytes");
    } else {
      Fault(std::string("not a file of Tessivar's answers (its first line would be ") + kCsvHeader +
            ")");
    }
    overlong_ = true;
    return;
  }
  std::string& field = fields_.back();
  switch (state_) {
    case State::FieldStart:
    case State::Plain:
      if (c == ',') {
        fields_.emplace_back();
        state_ = State::FieldStart;
      } else if (c == '\n') {
        if (!field.empty() && field.back() == '\r' && state_ == State::Plain) field.pop_back();
        EndRecord();
      } else if (c == '"' && state_ == State::FieldStart) {
        state_ = State::Quoted;
      } else {
        field += c;
        state_ = State::Plain;
      }
      break;
    case State::Quoted:
      if (c == '"') {
        state_ = State::QuoteInQuoted;
      } else {
        field += c;
      }
      break;
    case State::QuoteInQuoted:
      if (c == '"') {
        field += c;
        state_ = State::Quoted;
      } else if (c == ',') {
        fields_.emplace_back();
        state_ = State::FieldStart;
      } else if (c == '\n') {
        EndRecord();
      } else if (c != '\r') {
        if (!refused_) Fault("a quoted field goes on after its closing quote");
        refused_ = true;  // the rest of the line is read, and the line left out
        state_ = State::Plain;
      }
      break;
  }
}

void AnswerCsvReader::End() {
  if (!Wants()) return;
  for (int k = 0; k < mark_; ++k) Byte("\xEF\xBB\xBF"[k]);  // a file of the mark's first bytes
  mark_ = -1;
  if (state_ == State::Quoted) {
    Fault("a quote is opened and never closed");
  } else if (record_bytes_ > 0) {
    if (state_ == State::Plain && !fields_.back().empty() && fields_.back().back() == '\r') {
      fields_.back().pop_back();
    }
    EndRecord();
  } else if (!header_seen_) {
    Fault(std::string("an empty file, not answers (its first line would be ") + kCsvHeader + ")");
  }
}

void AnswerCsvReader::EndRecord() {
  const bool blank = fields_.size() == 1 && fields_[0].empty() && state_ != State::QuoteInQuoted;
  if (!refused_ && !blank) Check();
  refused_ = false;
  for (std::string& field : fields_) field.clear();
  fields_.resize(1);
  state_ = State::FieldStart;
  record_bytes_ = 0;
  record_line_ = line_;
}

// One record of the file: the header first, then answers as the program writes them.
void AnswerCsvReader::Check() {
  std::vector<std::string>& f = fields_;
  if (!header_seen_) {
    header_seen_ = true;
    std::string header;
    for (const std::string& field : f) header += (header.empty() ? "" : ",") + field;
    if (header != kCsvHeader) {
      // Another program's file: its later lines are not told one by one.
      Fault(std::string("not a file of Tessivar's answers (its first line would be ") + kCsvHeader +
                ")",
            header);
      foreign_ = true;
    }
    return;
  }
  if (f.size() != 8) {
    return Fault("8 fields expected, " + std::to_string(f.size()) + " found");
  }
  AnswerRow& r = row_;
  int number = 0;
  Kind given{}, asked{};
  if (!TimeFromUtcText(f[0], r.at)) {
    return Fault("the time is not one (as 2026-12-24T18:30:00Z)", f[0]);
  }
  if (r.at < kEarliest || r.at > Now() + kSecondsPerDay) {
    return Fault("the time is before 2000 or after tomorrow", f[0]);
  }
  if (!IsNumber(f[1], number) || number < 1 || number > kElements) {
    return Fault("no element has this number (1 to 118)", f[1]);
  }
  if (!f[2].empty() && f[2] != ElementSymbol(number)) {
    return Fault("not the symbol of element " + std::to_string(number), f[2]);
  }
  if (!f[3].empty() && !SameElementName(f[3], ElementName(number))) {
    return Fault("not the name of element " + std::to_string(number), f[3]);
  }
  if (!KindFromName(f[4], given)) return Fault("given is not name, number or symbol", f[4]);
  if (!KindFromName(f[5], asked)) return Fault("asked is not name, number or symbol", f[5]);
  if (given == asked) return Fault("given and asked are the same", f[5]);
  if (!Defused(f[6]))
    return Fault("the answer would be taken for a formula (Tessivar puts a ' before one)", f[6]);
  if (f[6].size() > kLongestField) return Fault("an answer of over 4 KiB");
  if (f[7] != "0" && f[7] != "1") return Fault("right is not 0 or 1", f[7]);
  r.number = number;
  r.symbol = f[2], r.given = f[4], r.asked = f[5], r.answer = f[6];
  r.name = f[3].empty() ? "" : ElementName(number);  // another spelling as the program writes it
  r.right = f[7] == "1";
  ++answers_;
  if (take_) take_(r);
}

void AnswerCsvReader::Fault(const std::string& reason, const std::string& value) {
  if (faults_.size() < kFaultsKept) faults_.push_back({record_line_, reason, value});
  ++fault_count_;
}

CsvAnswers ReadAnswersCsv(const std::string& text) {
  CsvAnswers out;
  AnswerCsvReader reader([&out](const AnswerRow& row) { out.rows.push_back(row); });
  reader.Feed(text.data(), text.size());
  reader.End();
  out.faults = reader.faults();
  out.fault_count = reader.fault_count();
  if (out.fault_count) out.rows.clear();
  return out;
}

bool ReadInPieces(FILE* file, const std::function<bool(const char* data, size_t size)>& feed,
                  std::string& error) {
  // A short read is the end (or a fault): reading on would wait at a terminal for a second
  // Ctrl-D.
  std::vector<char> buffer(size_t(1) << 16);
  for (size_t n = buffer.size(); n == buffer.size();) {
    n = std::fread(buffer.data(), 1, buffer.size(), file);
    if (n > 0 && !feed(buffer.data(), n)) break;
  }
  if (std::ferror(file) == 0) return true;
  error = std::strerror(errno);
  return false;
}

bool ReadFileInPieces(const std::string& path,
                      const std::function<bool(const char* data, size_t size)>& feed,
                      std::string& error) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  const bool read = ReadInPieces(file, feed, error);
  std::fclose(file);
  return read;
}

namespace {

std::string AnswerKey(int64_t at, int number, const std::string& given, const std::string& asked,
                      const std::string& answer, bool right) {
  return std::to_string(at) + '\0' + std::to_string(number) + '\0' + given + '\0' + asked + '\0' +
         answer + '\0' + (right ? '1' : '0');
}

}  // namespace

void HeldAnswers::Hold(int64_t at, int number, const std::string& given, const std::string& asked,
                       const std::string& answer, bool right) {
  ++counts_[AnswerKey(at, number, given, asked, answer, right)];
}

std::vector<AnswerRow> HeldAnswers::NotHeld(std::vector<AnswerRow> rows) {
  std::stable_sort(rows.begin(), rows.end(),
                   [](const AnswerRow& a, const AnswerRow& b) { return a.at < b.at; });
  std::vector<AnswerRow> out;
  for (AnswerRow& row : rows) {
    auto it =
        counts_.find(AnswerKey(row.at, row.number, row.given, row.asked, row.answer, row.right));
    if (it != counts_.end() && it->second > 0) {
      --it->second;
    } else {
      out.push_back(std::move(row));
    }
  }
  return out;
}

}  // namespace record
