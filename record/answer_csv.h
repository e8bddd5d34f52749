// The answers as CSV, written for a spreadsheet (`tessivar --progress --csv`, the page's
// Download CSV) and read back from such a file, piece by piece, as it comes: every line
// checked as the program writes them, and a line it does not understand told by its number and
// why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "record/facts.h"

namespace record {

// The first line of every such file.
inline constexpr const char* kCsvHeader = "when,number,symbol,name,given,asked,answer,right";

// Every answer, one row each, under kCsvHeader (RFC 4180, lines ended CR LF; a field a
// spreadsheet would take for a formula starts with a ').
std::string AnswersCsv(const std::vector<AnswerRow>& rows);
// A field as AnswersCsv writes it: defused and quoted where it needs to be.
std::string CsvField(std::string field);

// A line of a file that is not an answer as this program writes them.
struct CsvFault {
  int64_t line = 0;    // from 1; a quoted field over several lines is told by its first
  std::string reason;  // "no element is numbered 0 (1 to 118)"
  std::string value;   // the field as the file has it, where one field is at fault
};

class AnswerCsvReader {
 public:
  // The faults kept to be told; later ones are only counted.
  static constexpr size_t kFaultsKept = 20;

  // Each answer understood goes to `take` (the row is the reader's own, reused).
  explicit AnswerCsvReader(std::function<void(const AnswerRow&)> take);

  // The next piece of the file, cut anywhere.
  void Feed(const char* data, size_t size);
  // The file's end: a last line without its line break is taken, a quote left open is a fault.
  void End();
  // Whether what follows can still tell: not where the file is another program's, or has a line
  // no answer has (its end, if it has one, is not waited for).
  bool Wants() const { return !foreign_ && !overlong_; }

  const std::vector<CsvFault>& faults() const { return faults_; }
  int64_t fault_count() const { return fault_count_; }
  int64_t answers() const { return answers_; }

 private:
  enum class State { FieldStart, Plain, Quoted, QuoteInQuoted };
  void Byte(char c);
  void EndRecord();
  void Check();
  void Fault(const std::string& reason, const std::string& value = "");

  std::function<void(const AnswerRow&)> take_;
  AnswerRow row_;
  std::vector<std::string> fields_;
  State state_ = State::FieldStart;
  size_t record_bytes_ = 0;
  int64_t line_ = 1, record_line_ = 1, answers_ = 0, fault_count_ = 0;
  int mark_ = 0;  // how much of a byte-order mark the file began with; -1: past it
  bool header_seen_ = false, foreign_ = false, overlong_ = false;
  bool refused_ = false;  // the record being read is told as a fault already
  std::vector<CsvFault> faults_;
};

// A whole file's answers and its faults.
struct CsvAnswers {
  std::vector<AnswerRow> rows;
  std::vector<CsvFault> faults;  // the first kFaultsKept
  int64_t fault_count = 0;
};
CsvAnswers ReadAnswersCsv(const std::string& text);
// The file at `path` (or `file`, open) given to `feed` piece by piece to its end, or until
// `feed` wants no more (returns false); false, with `error` saying why, where it cannot be read
// (a piece may have been given before).
bool ReadInPieces(FILE* file, const std::function<bool(const char* data, size_t size)>& feed,
                  std::string& error);
bool ReadFileInPieces(const std::string& path,
                      const std::function<bool(const char* data, size_t size)>& feed,
                      std::string& error);

// The answers a record holds, by what makes an answer the same answer: its time, element,
// kinds of question, what was typed and whether it was right.
class HeldAnswers {
 public:
  void Hold(int64_t at, int number, const std::string& given, const std::string& asked,
            const std::string& answer, bool right);
  // Of `rows`, those not held, in the order of their times: each held answer matches one of
  // them, so an answer given twice over in one place and held once is added once more.
  std::vector<AnswerRow> NotHeld(std::vector<AnswerRow> rows);

 private:
  std::unordered_map<std::string, int> counts_;
};

}  // namespace record
