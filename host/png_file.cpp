#include "host/png_file.h"

#include <png.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace host {

namespace {

// `rows` (RGB, or RGBA where the image has alpha) as a PNG to `file`, compressed as tightly as
// zlib can: the icons are part of the web page's weight. An sRGB chunk says what the colours
// are.
bool WriteRows(FILE* file, const Image& image, const std::vector<png_byte>& rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  // Flat colours, as every picture here has, compress best unfiltered: the 512-pixel icon in
  // 14 kB, not 24 kB as with libpng's filters.
  png_set_filter(png, 0, PNG_FILTER_NONE);
  png_set_compression_level(png, 9);
  png_set_compression_mem_level(png, 9);
  png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
               image.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  png_write_info(png, info);
  const size_t stride = rows.size() / size_t(image.height);
  for (size_t y = 0; y < size_t(image.height); ++y) png_write_row(png, rows.data() + y * stride);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePng(const Image& image, const std::string& path) {
  if (image.width <= 0 || image.height <= 0) return false;
  const size_t channels = image.alpha ? 4 : 3;
  std::vector<png_byte> bytes;
  bytes.reserve(image.pixels.size() * channels);
  for (uint32_t p : image.pixels) {
    bytes.push_back(png_byte(p >> 16));
    bytes.push_back(png_byte(p >> 8));
    bytes.push_back(png_byte(p));
    if (image.alpha) bytes.push_back(png_byte(p >> 24));
  }
  // Written whole to a temporary name, then renamed: a reader never sees half a file. The
  // temporary file is made anew (never an existing file, never through a link), and goes
  // whatever fails.
  std::string part = path + ".XXXXXX";
  const int fd = ::mkstemp(part.data());
  if (fd < 0) return false;
  // A picture is anyone's to read as the umask says, as a file made by open() would be (the
  // temporary name alone is private): a web server running as another user serves the icons.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  FILE* file = ::fdopen(fd, "wb");
  bool written = file != nullptr && WriteRows(file, image, bytes);
  if (file != nullptr) {
    written = std::fclose(file) == 0 && written;
  } else {
    ::close(fd);
  }
  if (written && std::rename(part.c_str(), path.c_str()) == 0) return true;
  ::unlink(part.c_str());
  return false;
}

bool ReadPng(const std::string& path, Image& image) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  png.format = PNG_FORMAT_RGB;
  std::vector<png_byte> bytes(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, bytes.data(), 0, nullptr)) {
    png_image_free(&png);
    return false;
  }
  image.width = int(png.width);
  image.height = int(png.height);
  image.alpha = false;
  image.pixels.resize(size_t(image.width) * size_t(image.height));
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    image.pixels[i] =
        uint32_t(bytes[3 * i]) << 16 | uint32_t(bytes[3 * i + 1]) << 8 | bytes[3 * i + 2];
  }
  return true;
}

}  // namespace host
