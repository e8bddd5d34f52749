#include "record/learner_record.h"

namespace record {

namespace {

Recorder* g_recorder = nullptr;

}  // namespace

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Name:
      return "name";
    case Kind::Number:
      return "number";
    case Kind::Symbol:
      return "symbol";
  }
  return "";
}

void UseRecorder(Recorder* recorder) {
  g_recorder = recorder;
}

void Answer(const Element& element, Kind given, Kind asked, const std::string& typed, bool right) {
  if (g_recorder) g_recorder->Answer(element, given, asked, typed, right);
}

void Shown(const Element& element, const char* how) {
  if (g_recorder) g_recorder->Shown(element, how);
}

int ReviewPick(int low, int high, Kind given) {
  return g_recorder ? g_recorder->ReviewPick(low, high, given) : 0;
}

}  // namespace record
