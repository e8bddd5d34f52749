// Typed entry and number reading on any bytes and any keys, lines far past 255.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "host/headless/headless_host.h"
#include "pc/machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const console::NumberPrefix number = console::ReadNumberPrefix(text);
  if (number.length > text.size()) std::abort();
  if (!number.overflow && !std::isfinite(number.value)) std::abort();
  if (std::optional<std::string> entry = console::ParseTextEntry(text)) {
    if (entry->size() > text.size()) std::abort();
  }
  console::ParseNumberEntry(text);

  // The same bytes as keys typed into an entry: pairs of bytes are BIOS words.
  host::HeadlessHost host;
  pc::Machine machine(host, pc::AdapterKind::Vga);
  pc::SetCurrentMachine(&machine);
  for (size_t i = 0; i + 1 < size; i += 2) host.Key(uint16_t(data[i] | data[i + 1] << 8));
  host.Enter();
  console::ResetRuntime();
  try {
    console::Locate(1 + (size % 24), 1 + (size % 80));
    const std::string line = console::InputText();
    if (line.size() > console::kMaxEntryLength) std::abort();
  } catch (const host::HeadlessEnd&) {
    // the keys ran out while the entry was asked again
  }
  pc::SetCurrentMachine(nullptr);
  return 0;
}
