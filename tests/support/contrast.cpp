/*
 * Cuts the screen into 8 x 16 pixel cells, gathers the distinct colours in each, and keeps the
 * lowest ratio among cells with exactly two.
 */
#include "tests/support/contrast.h"

#include <set>

#include "host/screen_look.h"

namespace testing_support {

double LeastTextContrast(const host::Image& image, int rows, std::string& where) {
  // Black on white gives 21, the highest ratio there is; if no cell falls below it, `where` keeps
  // the caller's text.
  double least = 21;
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < 80; ++col) {
      std::set<uint32_t> colours;
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
          colours.insert(image.pixels[size_t((row * 16 + y) * image.width + col * 8 + x)] &
                         0xFFFFFF);
        }
      }
      if (colours.size() != 2) continue;  // a blank, or a block of one colour
      const double ratio = host::ContrastRatio(*colours.begin(), *colours.rbegin());
      if (ratio < least) {
        least = ratio;
        where = std::to_string(row + 1) + ":" + std::to_string(col + 1);
      }
    }
  }
  return least;
}

}  // namespace testing_support
