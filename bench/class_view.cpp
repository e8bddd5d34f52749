// What a school's year costs the class view: a class of `learners` files of `answers` lines
// each (made here, a learner studying a few elements a day over months), read by
// `korvane --class --csv` (wall time and the most memory it held), beside the same files read
// by a plain CSV reader (every field parted, nothing checked or kept). Then the same class with
// a tenth of the lines: the memory should not follow the lines.
//
//   tessivar-class-view KORVANE [learners, default 1000] [answers, default 5000] [folder]
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "record/calendar.h"
#include "record/element_names.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

const char* const kKinds[] = {"name", "number", "symbol"};

// A learner's answers: days of study from 2026-09-01, each day a range of elements asked in
// turns of two questions, right more often as the days go on.
void WriteLearner(const std::string& path, int answers, unsigned seed) {
  std::mt19937 random(seed);
  FILE* out = std::fopen(path.c_str(), "w");
  std::fputs("when,number,symbol,name,given,asked,answer,right\r\n", out);
  int64_t at = 1'788'220'800 + int64_t(random() % 3600);  // 2026-09-01
  for (int i = 0; i < answers; i += 2) {
    if (i % 80 == 0) at += 86'400 + int64_t(random() % 7200);
    const int number = 1 + int(random() % 36);
    const int given = int(random() % 3);
    for (int k = 0; k < 2 && i + k < answers; ++k) {
      const int asked = (given + 1 + k) % 3;
      const bool right = random() % 100 < unsigned(40 + i * 50 / answers);
      const std::string typed = !right                    ? "x"
                                : asked == 1 /* number */ ? std::to_string(number)
                                : asked == 2 /* symbol */ ? record::ElementSymbol(number)
                                                          : record::ElementName(number);
      std::fprintf(out, "%s,%d,%s,%s,%s,%s,%s,%d\r\n", record::UtcText(at).c_str(), number,
                   record::ElementSymbol(number), record::ElementName(number), kKinds[given],
                   kKinds[asked], typed.c_str(), right ? 1 : 0);
      at += 4;
    }
    at += 6;
  }
  std::fclose(out);
}

// The plain reader: every file's fields parted at commas and line ends; their count.
long PlainRead(const std::vector<std::string>& files) {
  long fields = 0;
  std::vector<char> buffer(1 << 16);
  for (const std::string& file : files) {
    FILE* in = std::fopen(file.c_str(), "rb");
    std::string field;
    for (size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0;) {
      for (size_t i = 0; i < n; ++i) {
        const char c = buffer[i];
        if (c == ',' || c == '\n') {
          ++fields;
          field.clear();
        } else {
          field += c;
        }
      }
    }
    std::fclose(in);
  }
  return fields;
}

// `korvane --class --csv` on the files: its seconds and most memory (kB).
void RunClass(const std::string& korvane, const std::vector<std::string>& files, double& seconds,
              long& kilobytes) {
  std::vector<char*> argv = {const_cast<char*>(korvane.c_str()), const_cast<char*>("--class"),
                             const_cast<char*>("--csv")};
  for (const std::string& file : files) argv.push_back(const_cast<char*>(file.c_str()));
  argv.push_back(nullptr);
  std::fflush(stdout);
  const Clock::time_point start = Clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::_Exit(126);
    ::execv(argv[0], argv.data());
    std::_Exit(127);
  }
  int status = 0;
  struct rusage usage {};
  ::wait4(child, &status, 0, &usage);
  seconds = Seconds(start);
  kilobytes = usage.ru_maxrss;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "korvane --class ended with status %d\n", status);
    std::exit(1);
  }
}

void Measure(const std::string& korvane, const std::string& folder, int learners, int answers) {
  std::vector<std::string> files;
  long bytes = 0;
  for (int l = 0; l < learners; ++l) {
    files.push_back(folder + "/learner" + std::to_string(l) + "-" + std::to_string(answers) +
                    ".csv");
    struct stat st {};
    if (::stat(files.back().c_str(), &st) != 0) WriteLearner(files.back(), answers, unsigned(l));
    ::stat(files.back().c_str(), &st);
    bytes += long(st.st_size);
  }
  PlainRead(files);  // the files in the page cache for both
  const Clock::time_point start = Clock::now();
  const long fields = PlainRead(files);
  const double plain = Seconds(start);
  double seconds = 0;
  long kilobytes = 0;
  RunClass(korvane, files, seconds, kilobytes);
  std::printf("| %d x %d | %.1f M | %ld MB | %.2f s | %.2f s | %.1f MB |\n", learners, answers,
              double(learners) * answers / 1e6, bytes >> 20, plain, seconds, kilobytes / 1024.0);
  (void)fields;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: tessivar-class-view KORVANE [learners] [answers] [folder]\n");
    return 2;
  }
  const int learners = argc > 2 ? std::atoi(argv[2]) : 1000;
  const int answers = argc > 3 ? std::atoi(argv[3]) : 5000;
  std::string folder = argc > 4 ? argv[4] : "";
  if (folder.empty()) {
    char made[] = "/tmp/tessivar-class-XXXXXX";
    folder = ::mkdtemp(made);
  }
  std::printf("| class | lines | files | plain CSV reader | class view | its memory |\n");
  std::printf("|---|---|---|---|---|---|\n");
  Measure(argv[1], folder, learners, answers);
  Measure(argv[1], folder, learners, answers / 10);
  std::printf("(files in %s)\n", folder.c_str());
  return 0;
}
