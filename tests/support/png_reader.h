// Reads back the PNG files the window writes (8-bit RGB, no filter), for comparisons.
#pragma once

#include <string>

#include "host/frame_image.h"

namespace testing_support {

bool ReadPng(const std::string& path, host::Image& image);

}  // namespace testing_support
