// The web page's class view reads the files a teacher opened here, in a worker of its own
// (web/class_worker.js): each file's bytes fed as they are read, off the page's main thread.
#include <emscripten.h>

#include <memory>
#include <string>

#include "record/calendar.h"
#include "record/class_view.h"
#include "record/progress_report.h"

namespace {

std::unique_ptr<record::ClassReading> g_reading;

record::ClassReading& Reading() {
  if (!g_reading) g_reading = std::make_unique<record::ClassReading>(record::Now());
  return *g_reading;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void tessivar_class_begin(const char* file) {
  Reading().Begin(file, record::LearnerOf(file));
}

EMSCRIPTEN_KEEPALIVE void tessivar_class_feed(const char* data, int size) {
  Reading().Feed(data, size_t(size));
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
  return json.c_str();
}

}  // extern "C"
