// Makes the program's icons from the title picture's atom: tessivar-<size>.png for each size
// given (tessivar-maskable-<size>.png for maskable-<size>), and tessivar.svg.
//
//   tessivar-make-icons <output folder> <size>|maskable-<size>...
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "host/png_file.h"
#include "shipped/icon_art.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <output folder> <size>...\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool maskable = arg.rfind("maskable-", 0) == 0;
    const int size = std::atoi(arg.c_str() + (maskable ? 9 : 0));
    const std::string path =
        folder + (maskable ? "/tessivar-maskable-" : "/tessivar-") + std::to_string(size) + ".png";
    if (size < 16 || size > 1024 || !host::WritePng(DrawIcon(size, maskable), path)) {
      std::fprintf(stderr, "%s: cannot make %s\n", argv[0], path.c_str());
      return 1;
    }
  }
  std::ofstream svg(folder + "/tessivar.svg", std::ios::trunc);
  svg << IconSvg();
  return svg ? 0 : 1;
}
