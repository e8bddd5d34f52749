// The reader of files of answers on any bytes, cut into pieces anywhere: it never reads out of
// bounds, the same bytes give the same answers and faults however they are cut, every answer
// it takes is one the program writes, and what it takes is written back and read again the same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "record/answer_csv.h"
#include "record/answer_log.h"

namespace {

struct Read {
  std::vector<std::string> lines;  // each answer as the page keeps it
  int64_t faults = 0;
};

Read ReadInPieces(const uint8_t* data, size_t size, size_t piece) {
  Read read;
  record::AnswerCsvReader reader(
      [&read](const record::AnswerRow& row) { read.lines.push_back(record::AnswerLine(row)); });
  for (size_t at = 0; at < size; at += piece) {
    reader.Feed(reinterpret_cast<const char*>(data) + at, std::min(piece, size - at));
  }
  reader.End();
  read.faults = reader.fault_count();
  if (reader.faults().size() > record::AnswerCsvReader::kFaultsKept) std::abort();
  return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Read whole = ReadInPieces(data, size, size ? size : 1);
  const Read cut = ReadInPieces(data, size, 1 + (size % 7));
  if (whole.lines != cut.lines || whole.faults != cut.faults) std::abort();
  for (const std::string& line : whole.lines) {
    if (!record::LineOk(line)) std::abort();
  }
  if (whole.faults == 0) {  // a file understood: written again, it reads back the same
    const std::string text(reinterpret_cast<const char*>(data), size);
    const record::CsvAnswers first = record::ReadAnswersCsv(text);
    const record::CsvAnswers again = record::ReadAnswersCsv(record::AnswersCsv(first.rows));
    if (again.fault_count != 0 || again.rows.size() != first.rows.size()) std::abort();
    for (size_t i = 0; i < first.rows.size(); ++i) {
      if (record::AnswerLine(first.rows[i]) != record::AnswerLine(again.rows[i])) std::abort();
    }
  }
  return 0;
}
