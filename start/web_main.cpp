// Tessivar in a web page: LUMBRISK, then KORVANE in its place when it hands over, on one
// virtual PC host for the page; the shipped files are in the page's own file system. When
// the program has ended, a key starts it again.
#include <emscripten.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>

#include "host/web_host.h"
#include "main/korvane.h"
#include "pc/program.h"
#include "record/calendar.h"
#include "record/progress_report.h"
#include "record/store.h"
#include "start/run_program.h"
#include "title/lumbrisk.h"

// The page's side: host/web_library.js.
extern "C" {
void tessivar_web_adapter(char* name, int size);
void tessivar_web_ended(const char* message);
void tessivar_web_started();
void tessivar_web_say(const char* message);
void tessivar_web_load_record();
int tessivar_web_record_kept();
void tessivar_web_save_record();
int tessivar_web_quiz();
}

namespace {

// Where the page's file system holds the shipped files; the programs run in it.
constexpr char kFolder[] = "/tessivar";
constexpr char kFont[] = "/tessivar-font/default8x16.psf";

host::WebHost* g_host = nullptr;

// Where the page keeps the learner's record: a folder of its own that lives in IndexedDB.
constexpr char kRecord[] = "/record/record.sqlite3";

// The learner's record in the page: each answer and screen kept, then the folder saved to
// IndexedDB; review as the page's control says.
class PageRecord : public record::Recorder {
 public:
  bool Open() { return store_.Open(kRecord); }
  record::Store& store() { return store_; }
  void Answer(const record::Element& element, record::Kind given, record::Kind asked,
              const std::string& typed, bool right) override {
    store_.Answer(element, given, asked, typed, right);
    tessivar_web_save_record();
  }
  void Shown(const record::Element& element, const char* how) override {
    store_.Shown(element, how);
    tessivar_web_save_record();
  }
  int ReviewPick(int low, int high, record::Kind given) override {
    store_.UseReview(tessivar_web_quiz() != 0);
    return store_.ReviewPick(low, high, given);
  }

 private:
  record::Store store_;
};

PageRecord* g_record = nullptr;

const std::map<std::string, std::function<int()>>& Programs() {
  static const std::map<std::string, std::function<int()>> programs = {{"lumbrisk", LumbriskMain},
                                                                       {"korvane", KorvaneMain}};
  return programs;
}

// Each program stands in the folder as a file of its own, which the DOS exec finds.
void PlaceProgramFiles() {
  for (const auto& [name, entry] : Programs()) {
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0755);
    if (fd >= 0) ::close(fd);
  }
}

std::string ProgramName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The adapter the page's address names; VGA, and a word why, for a name that is none.
pc::AdapterKind AdapterFromPage() {
  char name[64] = "";
  tessivar_web_adapter(name, sizeof name);
  if (const std::optional<pc::AdapterKind> adapter = pc::ParseAdapter(name)) return *adapter;
  const std::string why = "adapter=" + std::string(name) +
                          " is not an adapter (use one of: " + pc::AdapterNames() +
                          "); showing VGA.";
  tessivar_web_say(why.c_str());
  return pc::AdapterKind::Vga;
}

}  // namespace

extern "C" {

// The screen's 25 rows as text, for the page's tests.
EMSCRIPTEN_KEEPALIVE const char* tessivar_screen_text() {
  return g_host ? g_host->ScreenText().c_str() : "";
}

// What the learner's record holds, for the page's Progress.
EMSCRIPTEN_KEEPALIVE const char* tessivar_progress_json() {
  static std::string json;
  const std::vector<record::AnswerRow> rows =
      g_record ? g_record->store().Answers() : std::vector<record::AnswerRow>();
  const std::vector<record::FactState> none(record::kFactSlots);
  const record::Summary summary = record::Summarize(
      rows, g_record ? g_record->store().Facts() : none,
      g_record ? g_record->store().ShownCounts() : std::vector<int>(), record::Now());
  json = record::ProgressJson(summary, rows);
  return json.c_str();
}

}  // extern "C"

int main() {
  host::WebHost web;
  std::string error;
  if (!web.LoadFont(kFont, error) || ::chdir(kFolder) != 0) {
    tessivar_web_ended(
        (error.empty() ? std::string("Tessivar cannot start: no files") : error).c_str());
    return 1;
  }
  g_host = &web;
  PlaceProgramFiles();
  tessivar_web_load_record();  // the folder read back from IndexedDB first
  const bool kept = tessivar_web_record_kept() != 0;
  PageRecord page_record;
  if (!kept) {
    tessivar_web_say(
        "Answers cannot be kept in this browser (it has no IndexedDB): every screen works, and "
        "nothing is kept after the page is closed.");
  } else if (page_record.Open()) {
    g_record = &page_record;
    record::UseRecorder(&page_record);
  } else {
    tessivar_web_say(
        ("The learner's record cannot be kept here: " + page_record.store().failure()).c_str());
  }
  const pc::AdapterKind adapter = AdapterFromPage();
  for (;;) {
    std::string program = "lumbrisk";
    start::Outcome outcome;
    for (;;) {
      outcome = start::RunProgram(web, adapter, Programs().at(program));
      if (outcome.replaced.empty()) break;
      program = ProgramName(outcome.replaced);
      if (Programs().count(program) == 0) {
        outcome.failure = "no program " + program;
        break;
      }
    }
    std::string message = pc::PendingReport();
    if (!outcome.failure.empty()) message += "tessivar: internal error: " + outcome.failure + "\n";
    pc::ClearPendingReport();
    tessivar_web_ended(message.c_str());
    web.WaitForAnyKey();
    tessivar_web_started();
  }
}
