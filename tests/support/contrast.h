// The readability of a drawn text screen, as WCAG 2.1 measures it.
#pragma once

#include <string>

#include "host/frame_image.h"

namespace testing_support {

// The least contrast ratio of the text cells (8 x 16 pixels of exactly two colours) in the
// first `rows` rows of a 640-pixel-wide text screen image; `where` says which cell (row:col).
double LeastTextContrast(const host::Image& image, int rows, std::string& where);

}  // namespace testing_support
