// The web page's class view reads the files a teacher opened here, in a worker of its own
// (web/class_worker.js): each file's bytes fed as they are read, off the page's main thread.
#include <emscripten.h>

#include <memory>
#include <string>
#include <vector>

#include "record/calendar.h"
#include "record/class_view.h"
#include "record/progress_report.h"

namespace {

std::unique_ptr<record::ClassReading> g_reading;
std::vector<std::string> g_files;     // the class's files, each its path as the page has it
std::vector<std::string> g_learners;  // their learners' names, once the files are all added

record::ClassReading& Reading() {
  if (!g_reading) g_reading = std::make_unique<record::ClassReading>(record::Now());
  return *g_reading;
}

}  // namespace

extern "C" {

// Whether a file a folder holds is one of the class's (a .csv file).
EMSCRIPTEN_KEEPALIVE int tessivar_class_is_csv(const char* name) {
  return record::EndsInCsv(name);
}

// The class's next file ("ada.csv", or "class-a/ada.csv" from a folder), or a folder named
// that holds none; each is added before any is begun.
EMSCRIPTEN_KEEPALIVE void tessivar_class_add(const char* path) {
  g_files.push_back(path);
  g_learners.clear();
}

// The reading of the `index`-th file added begins: its learner named by its file name, with its
// folder where another file has the same name.
EMSCRIPTEN_KEEPALIVE void tessivar_class_begin(int index) {
  if (g_learners.empty()) g_learners = record::LearnersOf(g_files);
  Reading().Begin(g_files.at(size_t(index)), g_learners.at(size_t(index)));
}

// The next piece of the file begun; 0 where the rest of it can tell nothing (another program's
// file, or a line longer than any answer), and need not be read.
EMSCRIPTEN_KEEPALIVE int tessivar_class_feed(const char* data, int size) {
  Reading().Feed(data, size_t(size));
  return Reading().Wants() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void tessivar_class_end() {
  Reading().End();
}

EMSCRIPTEN_KEEPALIVE void tessivar_class_unread(const char* why) {
  Reading().Unread(why);
}

// The class read so far (ClassJson, with "csv": ClassCsv); the next file begins a new class.
EMSCRIPTEN_KEEPALIVE const char* tessivar_class_json() {
  static std::string json;
  const record::ClassView view = Reading().View();
  json = record::ClassJson(view, Reading().left_out());
  json.insert(json.size() - 1, ",\"csv\":" + record::JsonText(record::ClassCsv(view)));
  g_reading.reset();
  g_files.clear(), g_learners.clear();
  return json.c_str();
}

}  // extern "C"
