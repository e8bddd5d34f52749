// The picture library and PCX reader on any bytes, through the kit as the programs call it:
// a result code every time, no read or write out of bounds.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "host/headless/headless_host.h"
#include "pc/machine.h"
#include "pictures/pcx_kit.h"

namespace {

struct World {
  std::string dir;
  host::HeadlessHost host;
  pc::Machine machine{host, pc::AdapterKind::Vga};
  std::vector<int16_t> work = std::vector<int16_t>(10001);
  World() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/tessivar-fuzz-XXXXXX";
    dir = ::mkdtemp(pattern.data());
    machine.dos().SetDirectory(dir);
    pc::SetCurrentMachine(&machine);
    SetWorkBuffer(work.data(), 20000);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World world;
  {
    std::ofstream out(world.dir + "/ELMNT.PCL", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  static const struct {
    int16_t type;
    const char* member;
  } kPictures[] = {{5, "PTABLEEG.PCX"}, {4, "ELEMENTM.PCX"}, {1, "PTABLECG.PCX"}};
  for (const auto& picture : kPictures) {
    SelectDisplayType(picture.type);
    SetDisplayMode(1);
    const int16_t result = ShowLibraryPicture("ELMNT.PCL", picture.member, 1, 1, 0);
    if (result > 0 || world.machine.dos().OpenFiles() != 0) std::abort();
    SetDisplayMode(0);
  }
  return 0;
}
