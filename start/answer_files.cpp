#include "start/answer_files.h"

#include <sys/stat.h>

#include <cstdio>

#include "record/answer_csv.h"
#include "record/calendar.h"
#include "record/class_view.h"
#include "record/progress_report.h"
#include "record/store.h"
#include "start/pager.h"
#include "start/settings.h"

namespace start {

namespace {

// The faults of `reader` on standard error, a line each, after `file`.
void TellFaults(const std::string& file, const record::AnswerCsvReader& reader) {
  for (const record::CsvFault& fault : reader.faults()) {
    std::fprintf(stderr, "tessivar: %s line %lld: %s%s%s\n", Printable(file).c_str(),
                 static_cast<long long>(fault.line), fault.reason.c_str(),
                 fault.value.empty() ? "" : ": ", Printable(fault.value).c_str());
  }
  const int64_t more = reader.fault_count() - int64_t(reader.faults().size());
  if (more > 0) {
    std::fprintf(stderr, "tessivar: %s: %lld more lines not understood\n", Printable(file).c_str(),
                 static_cast<long long>(more));
  }
}

// The learner a file of the class is: its name without the folder and a .csv ending.
std::string LearnerName(const std::string& file) {
  std::string name =
      file.substr(file.find_last_of('/') == std::string::npos ? 0 : file.find_last_of('/') + 1);
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".csv") == 0)
    name.resize(name.size() - 4);
  return Printable(name);
}

uint64_t FileSize(const std::string& file) {
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? uint64_t(st.st_size) : 0;
}

}  // namespace

int ImportAnswers(const std::string& record, const std::string& file) {
  std::vector<record::AnswerRow> rows;
  record::AnswerCsvReader reader([&rows](const record::AnswerRow& row) { rows.push_back(row); });
  std::string error;
  if (!ReadCsvFile(file, reader, error)) {
    std::fprintf(stderr, "tessivar: %s cannot be read: %s\n", Printable(file).c_str(),
                 error.c_str());
    return 1;
  }
  if (reader.fault_count() > 0) {
    TellFaults(file, reader);
    std::fprintf(stderr,
                 "tessivar: nothing of %s is added: every line of it must be an answer as "
                 "Tessivar writes them (tessivar --progress --csv, or the page's Download CSV)\n",
                 Printable(file).c_str());
    return 1;
  }
  record::Store store;
  const int64_t added = store.Open(record) ? store.Import(rows) : -1;
  if (added < 0) {
    std::fprintf(stderr, "tessivar: the answers of %s cannot be added to the record %s: %s\n",
                 Printable(file).c_str(), Printable(record).c_str(),
                 Printable(store.failure()).c_str());
    return 1;
  }
  std::printf("%s of %s added to the learner's record (%lld of them in it already).\n",
              record::Count(added, "answer").c_str(), Printable(file).c_str(),
              static_cast<long long>(int64_t(rows.size()) - added));
  return 0;
}

int ShowClass(const std::vector<std::string>& files, bool csv) {
  uint64_t total = 0, before = 0;
  for (const std::string& file : files) total += FileSize(file);
  std::vector<record::LearnerResult> learners;
  std::vector<std::string> left_out;
  const int64_t now = record::Now();
  {
    ProgressBar bar("Reading " + record::Count(int64_t(files.size()), "file"), total);
    for (const std::string& file : files) {
      record::LearnerTally tally;
      record::AnswerCsvReader reader([&tally](const record::AnswerRow& row) { tally.Take(row); });
      std::string error;
      const bool read =
          ReadCsvFile(file, reader, error, [&](size_t bytes) { bar.Show(before + bytes); });
      before += FileSize(file);
      if (!read) {
        left_out.push_back(Printable(file) + ": " + error);
      } else if (reader.fault_count() > 0) {
        const record::CsvFault& first = reader.faults().front();
        left_out.push_back(
            Printable(file) + " line " + std::to_string(first.line) + ": " + first.reason +
            (first.value.empty() ? "" : ": " + Printable(first.value)) +
            (reader.fault_count() > 1
                 ? " (and " + record::Count(reader.fault_count() - 1, "more line") + ")"
                 : ""));
      } else {
        learners.push_back(tally.Result(LearnerName(file), now));
      }
    }
  }
  const record::ClassView view = record::ClassOf(std::move(learners));
  if (csv) {
    for (const std::string& why : left_out)
      std::fprintf(stderr, "tessivar: left out: %s\n", why.c_str());
    std::fputs(record::ClassCsv(view).c_str(), stdout);
  } else {
    ShowPaged(record::ClassReport(view, left_out));
  }
  return left_out.empty() ? 0 : 1;
}

}  // namespace start
