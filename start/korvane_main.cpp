// KORVANE, the main program, on the front end the settings ask for, with the learner's
// record; or, asked with an option, what the record holds.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "main/korvane.h"
#include "record/progress_report.h"
#include "record/store.h"
#include "start/runner.h"

#ifdef TESSIVAR_TEST_HOOKS
#include "host/signals.h"
#endif

namespace {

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
  if (command == "--forget") {
    if (option != "--yes") {
      std::printf("Delete the learner's record %s? [y/N] ", path.c_str());
      std::fflush(stdout);
      std::string answer;
      if (!std::getline(std::cin, answer) || (answer != "y" && answer != "Y")) {
        std::printf("The record is kept.\n");
        return 1;
      }
    }
    for (const char* end : {"", "-wal", "-shm"}) std::remove((path + end).c_str());
    std::printf("The learner's record is deleted.\n");
    return 0;
  }
  record::Store store;
  if (!store.Open(path)) {
    std::fprintf(stderr, "tessivar: the learner's record %s cannot be read: %s\n", path.c_str(),
                 store.failure().c_str());
    return 1;
  }
  const auto rows = store.Answers();
  const char* term = std::getenv("TERM");
  const bool colour = ::isatty(STDOUT_FILENO) && term && std::strcmp(term, "dumb") != 0 &&
                      std::getenv("NO_COLOR") == nullptr;
  std::fputs(option == "--csv" ? record::AnswersCsv(rows).c_str()
                               : record::ProgressReport(rows, colour).c_str(),
             stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef TESSIVAR_TEST_HOOKS
  host::AllowTestPauses();
#endif
  std::string path, error;
  if (!record::RecordPath(path, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  if (argc > 1) return RecordCommand(argc, argv, path);
  const char* quiz = std::getenv("TESSIVAR_QUIZ");
  const std::string quiz_setting = quiz ? quiz : "";
  if (!quiz_setting.empty() && quiz_setting != "random" && quiz_setting != "review") {
    std::fprintf(stderr, "tessivar: TESSIVAR_QUIZ=%s is not a choice; use random or review\n",
                 quiz);
    return 2;
  }
  record::Store store;
  if (!path.empty()) {
    store.Open(path);  // a record that cannot be kept is said at the end; the screens go on
    store.UseReview(quiz_setting == "review");
    record::UseRecorder(&store);
  }
  const int code = start::RunOnFrontEnd(KorvaneMain);
  record::UseRecorder(nullptr);
  if (!store.failure().empty()) {
    std::fprintf(stderr, "tessivar: the learner's record %s could not be kept: %s\n", path.c_str(),
                 store.failure().c_str());
  }
  return code;
}
