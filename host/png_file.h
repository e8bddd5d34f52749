// PNG files of images (libpng): the window's screenshots, the icons, and the tests' reading
// of them.
#pragma once

#include <string>

#include "host/frame_image.h"

namespace host {

// Writes the image (RGB, or RGBA where it has alpha); false when it cannot be written.
bool WritePng(const Image& image, const std::string& path);

// Reads any PNG file as 0xRRGGBB pixels (alpha dropped); false when it cannot be read.
bool ReadPng(const std::string& path, Image& image);

}  // namespace host
