// What keeping one answer in the learner's record costs a screen: the time of one answer
// written to a record on disk (a file of its own, as the program keeps it), median and worst
// of many, with the record growing as a learner's does.
//
//   tessivar-record-cost [answers, default 500] [folder, default: a new one under /tmp]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "record/store.h"

int main(int argc, char** argv) {
  const int answers = argc > 1 ? std::atoi(argv[1]) : 500;
  char folder[] = "/tmp/tessivar-record-cost-XXXXXX";
  const std::string where = argc > 2 ? std::string(argv[2]) : std::string(::mkdtemp(folder));
  const std::string path = where + "/record.sqlite3";
  record::Store store;
  if (!store.Open(path)) {
    std::fprintf(stderr, "tessivar-record-cost: %s\n", store.failure().c_str());
    return 1;
  }
  std::vector<double> micros;
  for (int i = 0; i < answers; ++i) {
    const record::Element element{1 + i % 118, "Fe", "Iron"};
    const auto start = std::chrono::steady_clock::now();
    store.Answer(element, record::Kind::Name, record::Kind::Number, std::to_string(i), i % 3 != 0);
    micros.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(micros.begin(), micros.end());
  std::printf("one answer kept: median %.0f us, worst %.0f us (%d answers, %s)\n",
              micros[micros.size() / 2], micros.back(), answers, path.c_str());
  for (const char* end : {"", "-wal", "-shm"}) std::remove((path + end).c_str());
  if (argc <= 2) ::rmdir(where.c_str());
  return store.failure().empty() ? 0 : 1;
}
