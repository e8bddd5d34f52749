#include "start/run_program.h"

#include <cstdlib>
#include <exception>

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

Outcome RunProgram(host::Host& host, AdapterKind adapter, const std::function<int()>& entry) {
  Outcome outcome;
  Machine machine(host, adapter);
  SetCurrentMachine(&machine);
  TakeTypeAhead(machine);
  try {
    outcome.code = entry();
  } catch (const ProgramEnd& end) {
    outcome.code = end.code;
  } catch (const SignalEnd& end) {
    outcome.signal = end.signal;
  } catch (const host::Replaced& next) {
    outcome.replaced = next.path;
  } catch (const std::exception& e) {
    outcome.failure = e.what();
    outcome.code = 70;
  }
  machine.dos().RemoveProgramFiles();
  // A request to end that came as the program ended (or made a call of it fail) is answered
  // as such.
  if (!outcome.signal) outcome.signal = host.PendingSignal();
  SetCurrentMachine(nullptr);
  return outcome;
}

}  // namespace start
