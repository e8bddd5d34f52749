// The element file reader on any bytes: the sequential-input rules, quotes, line ends, the
// numeric item, the table's capacity. It raises errors; it never reads or writes out of bounds.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "console/console.h"
#include "host/headless/headless_host.h"
#include "korvane/element_table.h"
#include "pc/machine.h"

namespace {

struct World {
  std::string dir;
  host::HeadlessHost host;
  pc::Machine machine{host, pc::AdapterKind::Vga};
  World() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/tessivar-fuzz-XXXXXX";
    dir = ::mkdtemp(pattern.data());
    machine.dos().SetDirectory(dir);
    pc::SetCurrentMachine(&machine);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World world;
  {
    std::ofstream out(world.dir + "/Table1.chm", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  console::ResetRuntime();
  try {
    console::OpenForInput("Table1.chm", 1);
    ReadElementRecords();
    if (ElementCount < 0 || ElementCount > TableCapacity) std::abort();
  } catch (const console::RuntimeError& error) {
    if (error.number != 62) std::abort();  // running past the end is the one error here
  }
  console::CloseAll();
  return 0;
}
