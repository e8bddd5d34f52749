/*
 * Runs an entry function on a machine tied to the terminal and turns its outcome into an exit
 * code. A bad adapter setting or a terminal that does not open gives 2 before a machine is built.
 * However the entry ends, the machine goes first and the terminal is restored before the report or
 * an error is printed.
 */
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "host/terminal_host.h"
#include "pc/machine.h"
#include "pc/program.h"

namespace pc {

namespace {

// Keys the program before us left in its keyboard buffer come along (see Dos::Exec).
void TakeTypeAhead(Machine& machine) {
  const char* text = std::getenv(kTypeAheadSetting);
  if (text == nullptr) return;
  // The copy is needed because unsetenv may invalidate the pointer.
  std::string words = text;
  ::unsetenv(kTypeAheadSetting);
  // Four hex digits a key: "1C0D3B00" pushes 1C0Dh, then 3B00h, and a shorter tail is dropped.
  for (size_t i = 0; i + 4 <= words.size(); i += 4) {
    machine.keyboard().Push(uint16_t(std::strtoul(words.substr(i, 4).c_str(), nullptr, 16)));
  }
}

}  // namespace

int RunOnTerminal(const std::function<int()>& entry) {
  const char* setting = std::getenv("TESSIVAR_ADAPTER");
  const std::optional<AdapterKind> adapter = ParseAdapter(setting ? setting : "");
  if (!adapter) {
    std::fprintf(stderr, "tessivar: TESSIVAR_ADAPTER=%s is not an adapter; use one of: %s\n",
                 setting, AdapterNames().c_str());
    return 2;
  }
  std::string error;
  std::unique_ptr<host::TerminalHost> terminal = host::TerminalHost::Open(error);
  if (!terminal) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  int code = 0, signal = 0;
  std::string failure;
  {
    Machine machine(*terminal, *adapter);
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
    SetCurrentMachine(nullptr);
  }
  terminal->Restore();
  terminal.reset();
  if (!PendingReport().empty()) std::fputs(PendingReport().c_str(), stderr);
  if (!failure.empty()) std::fprintf(stderr, "tessivar: internal error: %s\n", failure.c_str());
  if (signal) {
    // With the default action back, the parent sees a death by signal; the return serves signals
    // that do not kill.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return 128 + signal;
  }
  return code;
}

}  // namespace pc
