// KORVANE, the main program, on the front end the settings ask for, with the learner's
// record; or, asked with an option, what the record holds.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "host/settings.h"
#include "korvane/korvane.h"
#include "record/calendar.h"
#include "record/progress_report.h"
#include "record/store.h"
#include "start/answer_files.h"
#include "start/pager.h"
#include "start/runner.h"

#ifdef TESSIVAR_TEST_HOOKS
#include "host/signals.h"
#endif

namespace {

// --forget: deletes the record at `path` (with its -wal and -shm) only where it is one. A link
// is neither followed nor deleted: deleting it would leave the record, and following it would
// delete what the link names.
int Forget(const std::string& path, bool asked) {
  const std::string shown = host::Printable(path);
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) {
      std::printf("There is no learner's record at %s.\n", shown.c_str());
      return 0;
    }
    std::fprintf(stderr, "tessivar: %s cannot be reached: %s\n", shown.c_str(),
                 std::strerror(errno));
    return 1;
  }
  if (S_ISLNK(st.st_mode)) {
    std::fprintf(stderr,
                 "tessivar: %s is not deleted: it is a symbolic link; name the record itself "
                 "(TESSIVAR_RECORD=PATH)\n",
                 shown.c_str());
    return 1;
  }
  {
    record::Store store;
    if (!store.OpenToRead(path)) {
      std::fprintf(stderr, "tessivar: %s is not deleted: %s\n", shown.c_str(),
                   host::Printable(store.failure()).c_str());
      return 1;
    }
  }
  // Deleted under a session, the record would take that session's answers with it, unsaid.
  if (record::Store::InUse(path)) {
    std::fprintf(
        stderr,
        "tessivar: %s is not deleted: it is open in a session of Tessivar or another program "
        "(end that first)\n",
        shown.c_str());
    return 1;
  }
  if (!asked) {
    std::printf("Delete the learner's record %s? [y/N] ", shown.c_str());
    std::fflush(stdout);
    std::string answer;
    if (!std::getline(std::cin, answer) ||
        !(record::IsWord(answer, "y") || record::IsWord(answer, "yes"))) {
      std::printf("The record is kept.\n");
      return 1;
    }
  }
  for (const char* end : {"-wal", "-shm", ""}) {
    if (std::remove((path + end).c_str()) != 0 && errno != ENOENT) {
      std::fprintf(stderr, "tessivar: %s%s cannot be deleted: %s\n", shown.c_str(), end,
                   std::strerror(errno));
      return 1;
    }
  }
  std::printf("The learner's record is deleted.\n");
  return 0;
}

// The exit status `code` of a command whose output is what it was asked for (--progress,
// --class), or 1 where that could not all be written (a full disk): a CSV kept short must not
// look kept. --forget and --import only say what they did, which is done all the same.
int Written(int code) {
  const bool flushed = std::fflush(stdout) == 0;
  const int why = errno;
  if (flushed && !std::ferror(stdout)) return code;
  std::fprintf(stderr, "tessivar: the output cannot be written: %s\n",
               flushed ? "a write failed" : std::strerror(why));
  return code == 0 ? 1 : code;
}

// --progress [--csv | --list]: what the record holds, read only.
int Progress(const std::string& path, const std::string& form) {
  record::Store store;
  if (!store.OpenToRead(path)) {
    std::fprintf(stderr, "tessivar: the learner's record %s cannot be read: %s\n",
                 host::Printable(path).c_str(), host::Printable(store.failure()).c_str());
    return 1;
  }
  const auto rows = store.Answers();
  if (form == "--csv") {
    std::fputs(record::AnswersCsv(rows).c_str(), stdout);
    return Written(0);
  }
  // The marks in colour on a terminal that has them, unless NO_COLOR is set to anything but
  // nothing (no-color.org).
  const char *term = std::getenv("TERM"), *no_colour = std::getenv("NO_COLOR");
  const bool colour = ::isatty(STDOUT_FILENO) && term && std::strcmp(term, "dumb") != 0 &&
                      (no_colour == nullptr || *no_colour == '\0');
  const record::Summary summary =
      record::Summarize(rows, store.Facts(), store.ShownCounts(), record::Now());
  const size_t width = start::ListWidth(form);
  start::ShowPaged(width > 0 ? record::ProgressList(summary, int(rows.size()), width)
                             : record::ProgressReport(summary, int(rows.size()), colour));
  return Written(0);
}

// --progress [--csv | --list] prints the record, --forget [--yes] deletes it, --import FILE adds
// a file's answers to it.
int RecordCommand(int argc, char** argv, const std::string& path) {
  const std::string command = argv[1], option = argc > 2 ? argv[2] : "";
  if (argc > 3 ||
      (command == "--progress" && !option.empty() && option != "--csv" && option != "--list") ||
      (command == "--forget" && !option.empty() && option != "--yes") ||
      (command == "--import" && option.empty()) ||
      (command != "--progress" && command != "--forget" && command != "--import")) {
    std::fprintf(stderr,
                 "tessivar: --progress [--csv | --list], --forget [--yes], --import FILE or "
                 "--class [--csv | --list] FILE...\n");
    return 2;
  }
  if (path.empty()) {
    std::fprintf(stderr, "tessivar: no record is kept (TESSIVAR_RECORD=off)\n");
    return 1;
  }
  if (command == "--import") return start::ImportAnswers(path, option);
  return command == "--forget" ? Forget(path, option == "--yes") : Progress(path, option);
}

// --class [--csv | --list] [--] FILE...: a class's files of answers, the record not needed.
int ClassCommand(int argc, char** argv) {
  std::string form;
  bool options = true;
  std::vector<std::string> files;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (options && (arg == "--csv" || arg == "--list")) {
      if (!form.empty() && form != arg) {
        std::fprintf(stderr, "tessivar: --class takes --csv or --list, not both\n");
        return 2;
      }
      form = arg;
    } else if (options && arg == "--") {
      options = false;
    } else {
      files.push_back(arg);
    }
  }
  if (files.empty()) {
    std::fprintf(stderr,
                 "tessivar: --class [--csv | --list] FILE...: the files of the class's answers\n");
    return 2;
  }
  return Written(start::ShowClass(files, form));
}

}  // namespace

int main(int argc, char** argv) {
#ifdef TESSIVAR_TEST_HOOKS
  host::AllowTestPauses();
#endif
  std::string path, error;
  const bool placed = record::RecordPath(path, error);
  if (argc > 1 && std::strcmp(argv[1], "--class") == 0) return ClassCommand(argc, argv);
  if (argc > 1) {
    if (!placed) {
      std::fprintf(stderr, "tessivar: %s\n", host::Printable(error).c_str());
      return 2;
    }
    return RecordCommand(argc, argv, path);
  }
  std::string unchosen;
  if (!host::CheckSettings(unchosen)) {  // before anything of the record is made
    std::fprintf(stderr, "%s\n", unchosen.c_str());
    return 2;
  }
  const bool review = host::Choice("TESSIVAR_QUIZ", {"random", "review"}, unchosen) == 1;
  // A record that cannot be kept, or no place for one, is said at the end; the screens go on.
  record::Store store;
  if (placed && !path.empty()) {
    store.OpenAtFirstUse(path);
    store.UseReview(review);
    record::UseRecorder(&store);
  }
  const int code = start::RunOnFrontEnd(KorvaneMain);
  record::UseRecorder(nullptr);
  if (placed && !path.empty()) {
    store.Opened();  // a record that cannot be kept is said all the same
    if (store.Waiting() && store.failure().empty()) {
      std::fprintf(stderr,
                   "tessivar: the last answers wait to be kept: another program is writing to "
                   "the record (at most %d s)\n",
                   record::Store::kFinishWaitSeconds);
    }
    store.Finish();
  }
  if (!placed) {
    std::fprintf(stderr, "tessivar: the learner's answers were not kept: %s\n",
                 host::Printable(error).c_str());
  } else if (!store.failure().empty()) {
    std::fprintf(stderr, "tessivar: the learner's record %s could not be kept: %s\n",
                 host::Printable(path).c_str(), host::Printable(store.failure()).c_str());
  }
  return code;
}
