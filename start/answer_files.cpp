#include "start/answer_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <utility>

#include "host/settings.h"
#include "record/answer_csv.h"
#include "record/calendar.h"
#include "record/class_view.h"
#include "record/progress_report.h"
#include "record/store.h"
#include "start/pager.h"

namespace start {

using host::Printable;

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

uint64_t FileSize(const std::string& file) {
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? uint64_t(st.st_size) : 0;
}

// `files` without a second naming of a file named before (the same path, or a link to it),
// each such naming told on standard error.
std::vector<std::string> EachOnce(const std::vector<std::string>& files) {
  std::vector<std::string> once;
  std::map<std::pair<dev_t, ino_t>, std::string> seen;
  for (const std::string& file : files) {
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      const auto [first, fresh] = seen.emplace(std::make_pair(st.st_dev, st.st_ino), file);
      if (!fresh) {
        std::fprintf(stderr, "tessivar: %s is %s again: read once\n", Printable(file).c_str(),
                     Printable(first->second).c_str());
        continue;
      }
    }
    once.push_back(file);
  }
  return once;
}

// `named` with each folder in it replaced by the .csv files it holds, in the order of their
// names; a folder that holds none stays, to be told.
std::vector<std::string> FoldersOpened(const std::vector<std::string>& named) {
  std::vector<std::string> files;
  for (const std::string& path : named) {
    std::error_code error;
    if (!std::filesystem::is_directory(path, error)) {
      files.push_back(path);
      continue;
    }
    std::vector<std::string> held;
    for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
      const std::string name = entry.path().filename().string();
      if (record::EndsInCsv(name) && entry.is_regular_file(error)) {
        held.push_back((std::filesystem::path(path) / name).string());
      }
    }
    std::sort(held.begin(), held.end());
    if (held.empty()) held.push_back(path);
    files.insert(files.end(), held.begin(), held.end());
  }
  return files;
}

// `file` read into `reading` as the learner begun, the bar moved on by its bytes; a folder
// named that held no .csv file (or could not be listed) is left out, with why.
void ReadLearner(const std::string& file, record::ClassReading& reading, ProgressBar& bar,
                 uint64_t& read) {
  if (std::filesystem::is_directory(file)) {
    std::error_code unread;
    const std::filesystem::directory_iterator entries(file, unread);
    reading.Unread(unread ? unread.message() : "a folder without a .csv file");
    return;
  }
  std::string error;
  const auto feed = [&](const char* data, size_t size) {
    reading.Feed(data, size);
    bar.Show(read += size);
    return reading.Wants();
  };
  if (record::ReadFileInPieces(file, feed, error)) {
    reading.End();
  } else {
    reading.Unread(error);
  }
}

}  // namespace

int ImportAnswers(const std::string& record, const std::string& path) {
  // "-": the answers piped in (tessivar --progress --csv on another machine, through ssh).
  const bool piped = path == "-";
  const std::string file = piped ? "standard input" : path;
  std::vector<record::AnswerRow> rows;
  record::AnswerCsvReader reader([&rows](const record::AnswerRow& row) { rows.push_back(row); });
  std::string error;
  const auto feed = [&reader](const char* data, size_t size) {
    reader.Feed(data, size);
    return reader.Wants();
  };
  // Typed or pasted at the terminal, the answers end where the learner says so.
  if (piped && ::isatty(STDIN_FILENO)) {
    std::fputs("tessivar: paste the answers here, then press Ctrl-D at the start of a line\n",
               stderr);
  }
  if (!(piped ? record::ReadInPieces(stdin, feed, error)
              : record::ReadFileInPieces(path, feed, error))) {
    std::fprintf(stderr, "tessivar: %s cannot be read: %s\n", Printable(file).c_str(),
                 error.c_str());
    return 1;
  }
  reader.End();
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

int ShowClass(const std::vector<std::string>& named, const std::string& form) {
  const std::vector<std::string> files = EachOnce(FoldersOpened(named));
  const std::vector<std::string> learners = record::LearnersOf(files);
  uint64_t total = 0, read = 0;
  for (const std::string& file : files) total += FileSize(file);
  record::ClassReading reading(record::Now(), Printable);
  {
    ProgressBar bar("Reading " + record::Count(int64_t(files.size()), "file"), total);
    for (size_t i = 0; i < files.size(); ++i) {
      reading.Begin(Printable(files[i]), Printable(learners[i]));
      ReadLearner(files[i], reading, bar, read);
    }
  }
  const record::ClassView view = reading.View();
  const std::vector<std::string>& left_out = reading.left_out();
  if (form == "--csv") {
    for (const std::string& why : left_out)
      std::fprintf(stderr, "tessivar: left out: %s\n", why.c_str());
    std::fputs(record::ClassCsv(view).c_str(), stdout);
  } else if (const size_t width = ListWidth(form)) {
    ShowPaged(record::ClassList(view, left_out, width));
  } else {
    ShowPaged(record::ClassReport(view, left_out));
  }
  return reading.left_out().empty() ? 0 : 1;
}

}  // namespace start
