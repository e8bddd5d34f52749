#include "start/runner.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "host/modules.h"
#include "host/screen_look.h"
#include "host/settings.h"
#include "host/terminal/terminal_host.h"
#include "pc/program.h"
#include "start/run_program.h"

namespace start {

using namespace pc;

namespace {

// The front end the setting TESSIVAR_FRONTEND asks for: the terminal (the default) or a
// window, and the terminal when no window can be opened.
std::unique_ptr<host::Host> OpenFrontEnd(host::TerminalHost*& terminal, int& code) {
  std::string error;
  const int front_end = host::Choice("TESSIVAR_FRONTEND", {"terminal", "window"}, error);
  if (front_end < 0) {
    std::fprintf(stderr, "%s\n", error.c_str());
    code = 2;
    return nullptr;
  }
  if (front_end == 1) {
    if (std::unique_ptr<host::Host> window = host::OpenWindow(error)) return window;
    std::fprintf(stderr, "%s; using the terminal instead\n", error.c_str());
  }
  std::unique_ptr<host::TerminalHost> opened = host::TerminalHost::Open(error);
  if (!opened) {
    std::fprintf(stderr, "%s\n", error.c_str());
    code = 2;
    return nullptr;
  }
  terminal = opened.get();
  return opened;
}

}  // namespace

int RunOnFrontEnd(const std::function<int()>& entry) {
  std::string error;
  if (!host::CheckSettings(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  const char* setting = std::getenv("TESSIVAR_ADAPTER");
  const std::optional<AdapterKind> adapter = ParseAdapter(setting ? setting : "");
  if (!adapter) {
    std::fprintf(stderr, "tessivar: TESSIVAR_ADAPTER=%s is not an adapter; use one of: %s\n",
                 setting, AdapterNames().c_str());
    return 2;
  }
  host::ScreenLook look;
  if (!host::LookFromSettings(look, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  int code = 0;
  host::TerminalHost* terminal = nullptr;
  std::unique_ptr<host::Host> front_end = OpenFrontEnd(terminal, code);
  if (!front_end) return code;
  const Outcome outcome = RunProgram(*front_end, *adapter, entry);
  if (terminal) terminal->Restore();
  // A terminal that takes nothing more would hold the messages, and the end, for ever.
  const bool can_tell = !terminal || !terminal->Stalled();
  front_end.reset();
  if (can_tell && !PendingReport().empty()) std::fputs(PendingReport().c_str(), stderr);
  if (can_tell && !outcome.failure.empty()) {
    std::fprintf(stderr, "tessivar: internal error: %s\n", outcome.failure.c_str());
  }
  if (outcome.signal) {
    std::signal(outcome.signal, SIG_DFL);
    std::raise(outcome.signal);
    return 128 + outcome.signal;
  }
  return outcome.code;
}

}  // namespace start
