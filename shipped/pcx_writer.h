// Writing ZSoft PCX pictures (version 5, run-length encoded, one bit per pixel in one or four
// planes) and the picture library that holds them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "shipped/canvas.h"

std::string EncodePcx(const Canvas& canvas, int planes, const std::array<uint32_t, 16>& palette);

// A library: the 122-byte header starting with 70h, then each member's 84-byte entry (01h,
// the 8.3 name, its length) and its data.
std::string PictureLibraryFile(const std::vector<std::pair<std::string, std::string>>& members);
