// Tessivar in a web page: LUMBRISK, then KORVANE in its place when it hands over, on one
// virtual PC host for the page; the shipped files are in the page's own file system. When
// the program has ended, a key starts it again.
#include <emscripten.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "host/web/web_host.h"
#include "korvane/korvane.h"
#include "pc/program.h"
#include "record/answer_log.h"
#include "record/calendar.h"
#include "record/progress_report.h"
#include "start/run_program.h"
#include "title/lumbrisk.h"

// The page's side: host/web/web_library.js.
extern "C" {
void tessivar_web_adapter(char* name, int size);
void tessivar_web_ended(const char* message);
void tessivar_web_started();
void tessivar_web_say(const char* message);
int tessivar_web_load_record();
void tessivar_web_keep(const char* line);
char* tessivar_web_take_rows();
int tessivar_web_quiz();
}

namespace {

// Where the page's file system holds the shipped files; the programs run in it.
constexpr char kFolder[] = "/tessivar";
constexpr char kFont[] = "/tessivar-font/default8x16.psf";

host::WebHost* g_host = nullptr;

// The learner's record in the page: held here, each answer and screen kept by the page as a
// record of its own in IndexedDB (web/page.js); what other tabs of the site kept is taken in
// before the review picks and before Progress is shown. Review as the page's control says.
class PageRecord : public record::Recorder {
 public:
  PageRecord() {
    log_.on_answer = [](const record::AnswerRow& row) {
      tessivar_web_keep(record::AnswerLine(row).c_str());
    };
    log_.on_shown = [](int64_t at, int number, const std::string& how) {
      tessivar_web_keep(record::ShownLine(at, number, how).c_str());
    };
  }
  // What the page has read or heard of since last asked.
  record::AnswerLog& log() {
    while (char* rows = tessivar_web_take_rows()) {  // in pieces, until none is left
      record::AddLines(log_, rows);
      std::free(rows);
    }
    return log_;
  }
  void Answer(const record::Element& element, record::Kind given, record::Kind asked,
              const std::string& typed, bool right) override {
    log().Answer(element, given, asked, typed, right);
  }
  void Shown(const record::Element& element, const char* how) override {
    log().Shown(element, how);
  }
  int ReviewPick(int low, int high, record::Kind given) override {
    log().UseReview(tessivar_web_quiz() != 0);
    return log().ReviewPick(low, high, given);
  }

 private:
  record::AnswerLog log_;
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
  static record::AnswerLog none;
  record::AnswerLog& log = g_record ? g_record->log() : none;
  const record::Summary summary =
      record::Summarize(log.Answers(), log.Facts(), log.ShownCounts(), record::Now());
  json = record::ProgressJson(summary);
  return json.c_str();
}

// What the page has read of its record taken now, while nothing waits for it, rather than at
// the next pick or Progress.
EMSCRIPTEN_KEEPALIVE void tessivar_take_lines() {
  if (g_record) g_record->log();
}

// Every answer and screen the program holds, a line each: what the page keeps again when the
// browser cleared its store. In memory the page frees.
EMSCRIPTEN_KEEPALIVE char* tessivar_record_lines() {
  const std::string lines = g_record ? g_record->log().Lines() : std::string();
  char* copy = static_cast<char*>(std::malloc(lines.size() + 1));
  if (copy) std::memcpy(copy, lines.c_str(), lines.size() + 1);
  return copy;
}

// How many of the answers and screens the program holds are `line`: a line the store holds
// under a key made from it may be one the program has under another key already.
EMSCRIPTEN_KEEPALIVE int tessivar_holding(const char* line) {
  return g_record ? g_record->log().Holding(line) : 0;
}

// Every answer of the record, as CSV (the page's "Download CSV") and as JSON (its tests).
EMSCRIPTEN_KEEPALIVE const char* tessivar_answers_csv() {
  static std::string csv;
  csv = g_record ? record::AnswersCsv(g_record->log().Answers()) : record::AnswersCsv({});
  return csv.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* tessivar_answers_json() {
  static std::string json;
  json = g_record ? record::AnswersJson(g_record->log().Answers()) : "[]";
  return json.c_str();
}

// The answers of a CSV the learner opened (the page's "Add answers from a file") added to the
// record, each once, where every line of it is understood: {"added": n, "held": n, "lines":
// [the lines for the page to keep], "faults": [[line, reason, value], ...], "more": n}.
EMSCRIPTEN_KEEPALIVE const char* tessivar_import_csv(const char* text) {
  static std::string json;
  const record::CsvAnswers read = record::ReadAnswersCsv(text);
  std::vector<record::AnswerRow> added;
  if (read.fault_count == 0 && g_record) added = g_record->log().Import(read.rows);
  std::string lines, faults;
  for (const record::AnswerRow& row : added) {
    lines += (lines.empty() ? "" : ",") + record::JsonText(record::AnswerLine(row));
  }
  for (const record::CsvFault& fault : read.faults) {
    faults += (faults.empty() ? "[" : ",[") + std::to_string(fault.line) + "," +
              record::JsonText(fault.reason) + "," + record::JsonText(fault.value) + "]";
  }
  json = "{\"added\":" + std::to_string(added.size()) +
         ",\"held\":" + std::to_string(read.rows.size() - added.size()) + ",\"lines\":[" + lines +
         "],\"faults\":[" + faults +
         "],\"more\":" + std::to_string(read.fault_count - int64_t(read.faults.size())) + "}";
  return json.c_str();
}

// Whether a line another tab sent, or the store holds, is one the program writes: the page
// keeps nothing else.
EMSCRIPTEN_KEEPALIVE int tessivar_line_ok(const char* line) {
  return record::LineOk(line) ? 1 : 0;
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
  // Where the page cannot keep it, the record is this page's alone until it is closed.
  PageRecord page_record;
  g_record = &page_record;
  record::UseRecorder(&page_record);
  if (tessivar_web_load_record() == 0) {
    tessivar_web_say(
        "Answers cannot be kept in this browser (it has no IndexedDB): every screen works, and "
        "nothing is kept after the page is closed.");
  }  // else read while the programs run (or the page says why it cannot be)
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
