// KORVANE, the main program, on the front end the settings ask for, with the learner's
// record; or, asked with an option, what the record holds.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "main/korvane.h"
#include "record/calendar.h"
#include "record/progress_report.h"
#include "record/store.h"
#include "start/runner.h"
#include "start/settings.h"

#ifdef TESSIVAR_TEST_HOOKS
#include "host/terminal/signals.h"
#endif

namespace {

// --forget: deletes the record at `path` (with its -wal and -shm) only where it is one.
int Forget(const std::string& path, bool asked) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {  // a link to nothing is no record either
    std::printf("There is no learner's record at %s.\n", path.c_str());
    return 0;
  }
  {
    record::Store store;
    if (!store.OpenToRead(path)) {
      std::fprintf(stderr, "tessivar: %s is not deleted: %s\n", path.c_str(),
                   store.failure().c_str());
      return 1;
    }
  }
  if (!asked) {
    std::printf("Delete the learner's record %s? [y/N] ", path.c_str());
    std::fflush(stdout);
    std::string answer;
    if (!std::getline(std::cin, answer) || (answer != "y" && answer != "Y")) {
      std::printf("The record is kept.\n");
      return 1;
    }
  }
  for (const char* end : {"-wal", "-shm", ""}) {
    if (std::remove((path + end).c_str()) != 0 && errno != ENOENT) {
      std::fprintf(stderr, "tessivar: %s%s cannot be deleted: %s\n", path.c_str(), end,
                   std::strerror(errno));
      return 1;
    }
  }
  std::printf("The learner's record is deleted.\n");
  return 0;
}

// --progress [--csv]: what the record holds, read only.
int Progress(const std::string& path, bool csv) {
  record::Store store;
  if (!store.OpenToRead(path)) {
    std::fprintf(stderr, "tessivar: the learner's record %s cannot be read: %s\n", path.c_str(),
                 store.failure().c_str());
    return 1;
  }
  const auto rows = store.Answers();
  if (csv) {
    std::fputs(record::AnswersCsv(rows).c_str(), stdout);
    return 0;
  }
  const char* term = std::getenv("TERM");
  const bool colour = ::isatty(STDOUT_FILENO) && term && std::strcmp(term, "dumb") != 0 &&
                      std::getenv("NO_COLOR") == nullptr;
  const record::Summary summary =
      record::Summarize(rows, store.Facts(), store.ShownCounts(), record::Now());
  std::fputs(record::ProgressReport(summary, int(rows.size()), colour).c_str(), stdout);
  return 0;
}

// --progress [--csv] prints the record, --forget [--yes] deletes it.
int RecordCommand(int argc, char** argv, const std::string& path) {
  const std::string command = argv[1], option = argc > 2 ? argv[2] : "";
  if (argc > 3 || (command == "--progress" && !option.empty() && option != "--csv") ||
      (command == "--forget" && !option.empty() && option != "--yes") ||
      (command != "--progress" && command != "--forget")) {
    std::fprintf(stderr, "tessivar: --progress [--csv] or --forget [--yes]\n");
    return 2;
  }
  if (path.empty()) {
    std::fprintf(stderr, "tessivar: no record is kept (TESSIVAR_RECORD=off)\n");
    return 1;
  }
  return command == "--forget" ? Forget(path, option == "--yes") : Progress(path, !option.empty());
}

}  // namespace

int main(int argc, char** argv) {
#ifdef TESSIVAR_TEST_HOOKS
  host::AllowTestPauses();
#endif
  std::string path, error;
  const bool placed = record::RecordPath(path, error);
  if (argc > 1) {
    if (!placed) {
      std::fprintf(stderr, "tessivar: %s\n", error.c_str());
      return 2;
    }
    return RecordCommand(argc, argv, path);
  }
  std::string unchosen;
  if (!start::CheckSettings(unchosen)) {  // before anything of the record is made
    std::fprintf(stderr, "%s\n", unchosen.c_str());
    return 2;
  }
  const char* quiz = std::getenv("TESSIVAR_QUIZ");
  const std::string quiz_setting = quiz ? quiz : "";
  // A record that cannot be kept, or no place for one, is said at the end; the screens go on.
  record::Store store;
  if (placed && !path.empty()) {
    store.Open(path);
    store.UseReview(quiz_setting == "review");
    record::UseRecorder(&store);
  }
  const int code = start::RunOnFrontEnd(KorvaneMain);
  record::UseRecorder(nullptr);
  if (!placed) {
    std::fprintf(stderr, "tessivar: the learner's answers were not kept: %s\n", error.c_str());
  } else if (!store.failure().empty()) {
    std::fprintf(stderr, "tessivar: the learner's record %s could not be kept: %s\n", path.c_str(),
                 store.failure().c_str());
  }
  return code;
}
