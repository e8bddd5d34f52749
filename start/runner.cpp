#include "start/runner.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "host/terminal_host.h"
#include "host/window_module.h"
#include "pc/machine.h"
#include "pc/program.h"

namespace start {

using namespace pc;

namespace {

// Keys the program before us left in its keyboard buffer come along (see Dos::Exec).
void TakeTypeAhead(Machine& machine) {
  const char* text = std::getenv(kTypeAheadSetting);
  if (text == nullptr) return;
  std::string words = text;
  ::unsetenv(kTypeAheadSetting);
  for (size_t i = 0; i + 4 <= words.size(); i += 4) {
    machine.keyboard().Arrive(uint16_t(std::strtoul(words.substr(i, 4).c_str(), nullptr, 16)));
  }
}

}  // namespace

namespace {

// The front end the setting TESSIVAR_FRONTEND asks for: the terminal (the default) or a
// window, and the terminal when no window can be opened.
std::unique_ptr<host::Host> OpenFrontEnd(host::TerminalHost*& terminal, int& code) {
  const char* setting = std::getenv("TESSIVAR_FRONTEND");
  const std::string front_end = setting ? setting : "";
  if (!front_end.empty() && front_end != "terminal" && front_end != "window") {
    std::fprintf(stderr,
                 "tessivar: TESSIVAR_FRONTEND=%s is not a front end; use terminal or window\n",
                 setting);
    code = 2;
    return nullptr;
  }
  std::string error;
  if (front_end == "window") {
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
  const char* setting = std::getenv("TESSIVAR_ADAPTER");
  const std::optional<AdapterKind> adapter = ParseAdapter(setting ? setting : "");
  if (!adapter) {
    std::fprintf(stderr, "tessivar: TESSIVAR_ADAPTER=%s is not an adapter; use one of: %s\n",
                 setting, AdapterNames().c_str());
    return 2;
  }
  int code = 0, signal = 0;
  host::TerminalHost* terminal = nullptr;
  std::unique_ptr<host::Host> front_end = OpenFrontEnd(terminal, code);
  if (!front_end) return code;
  std::string failure;
  {
    Machine machine(*front_end, *adapter);
    SetCurrentMachine(&machine);
    TakeTypeAhead(machine);
    try {
      code = entry();
    } catch (const ProgramEnd& end) {
      code = end.code;
    } catch (const SignalEnd& end) {
      signal = end.signal;
    } catch (const std::exception& e) {
      failure = e.what();
      code = 70;
    }
    machine.dos().RemoveProgramFiles();
    // A request to end that came as the program ended (or made a call of it fail) is
    // answered as such.
    if (!signal) signal = front_end->PendingSignal();
    SetCurrentMachine(nullptr);
  }
  if (terminal) terminal->Restore();
  front_end.reset();
  if (!PendingReport().empty()) std::fputs(PendingReport().c_str(), stderr);
  if (!failure.empty()) std::fprintf(stderr, "tessivar: internal error: %s\n", failure.c_str());
  if (signal) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return 128 + signal;
  }
  return code;
}

}  // namespace start
