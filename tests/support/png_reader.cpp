/*
 * Reads a whole PNG file into memory, walks its chunks for the size and the compressed rows, and
 * inflates those in one call into pixels packed as 0xRRGGBB. The image is filled as the reading
 * goes on, so its size or pixels may have changed even when the result is false.
 */
#include "tests/support/png_reader.h"

#include <zlib.h>

#include <fstream>
#include <sstream>

namespace testing_support {

namespace {

uint32_t Be32(const std::string& d, size_t at) {
  return uint32_t(uint8_t(d[at])) << 24 | uint32_t(uint8_t(d[at + 1])) << 16 |
         uint32_t(uint8_t(d[at + 2])) << 8 | uint8_t(d[at + 3]);
}

}  // namespace

bool ReadPng(const std::string& path, host::Image& image) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string d = bytes.str();
  if (d.size() < 8 || d.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return false;
  std::string packed;
  // A chunk takes 12 bytes beyond its data: a length, a type and a closing checksum, which is
  // stepped over unread.
  for (size_t at = 8; at + 12 <= d.size();) {
    const uint32_t length = Be32(d, at);
    const std::string type = d.substr(at + 4, 4);
    if (at + 12 + length > d.size()) return false;
    if (type == "IHDR") {
      image.width = int(Be32(d, at + 8));
      image.height = int(Be32(d, at + 12));
    } else if (type == "IDAT") {
      packed += d.substr(at + 8, length);
    }
    at += 12 + length;
  }
  // Each row is one filter byte and three bytes a pixel: 80 x 25 pixels make 25 * 241 = 6025
  // bytes.
  uLongf size = uLongf(image.height) * (uLongf(image.width) * 3 + 1);
  std::string raw(size, '\0');
  if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &size,
                 reinterpret_cast<const Bytef*>(packed.data()), uLong(packed.size())) != Z_OK) {
    return false;
  }
  image.pixels.assign(size_t(image.width) * size_t(image.height), 0);
  for (int y = 0; y < image.height; ++y) {
    const char* row = raw.data() + size_t(y) * (size_t(image.width) * 3 + 1);
    if (row[0] != 0) return false;
    for (int x = 0; x < image.width; ++x) {
      image.pixels[size_t(y) * size_t(image.width) + size_t(x)] =
          uint32_t(uint8_t(row[1 + x * 3])) << 16 | uint32_t(uint8_t(row[2 + x * 3])) << 8 |
          uint8_t(row[3 + x * 3]);
    }
  }
  return true;
}

}  // namespace testing_support
