#include "host/frame_image.h"

#include <zlib.h>

#include <cstdio>

#include "host/vga_palette.h"

namespace host {

Image RenderFrame(const Frame& frame, const PsfFont& font, bool blink_on, bool cursor_on) {
  Image image;
  if (frame.graphics) {
    image.width = frame.width;
    image.height = frame.height;
    image.pixels.resize(size_t(frame.width) * size_t(frame.height));
    for (size_t i = 0; i < image.pixels.size(); ++i)
      image.pixels[i] = frame.palette[frame.pixels[i] & 0x0F];
    return image;
  }
  const int h = font.height();
  image.width = 80 * 8;
  image.height = 25 * h;
  image.pixels.resize(size_t(image.width) * size_t(image.height));
  for (int cell = 0; cell < 2000; ++cell) {
    const uint8_t ch = frame.text[cell * 2], attr = frame.text[cell * 2 + 1];
    uint32_t fg = kVgaPalette[attr & 0x0F], bg = kVgaPalette[(attr >> 4) & 0x07];
    if (frame.monochrome) {  // the monochrome display's own rules
      const int a = attr & 0x77;
      fg = a == 0 ? 0 : a == 0x70 ? 0 : (attr & 0x08) ? 0xFFFFFF : 0xAAAAAA;
      bg = a == 0x70 ? 0xAAAAAA : 0;
    }
    const bool hidden = (attr & 0x80) && !blink_on;
    const int row = cell / 80, col = cell % 80;
    const uint8_t* glyph = font.Glyph(ch);
    const bool underline = frame.monochrome && (attr & 0x07) == 0x01;
    const bool cursor = cursor_on && frame.cursor_visible && row == frame.cursor_row - 1 &&
                        col == frame.cursor_col - 1;
    for (int y = 0; y < h; ++y) {
      uint8_t bits = hidden ? 0 : glyph[y];
      if ((underline && y == h - 1) || (cursor && y >= h - 3 && y < h - 1)) bits = 0xFF;
      uint32_t* out = &image.pixels[size_t(row * h + y) * size_t(image.width) + size_t(col * 8)];
      for (int x = 0; x < 8; ++x) out[x] = (bits & (0x80 >> x)) ? fg : bg;
    }
  }
  return image;
}

namespace {

void Put32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char((v >> shift) & 0xFF));
}

void Chunk(std::string& out, const char* type, const std::string& data) {
  Put32(out, uint32_t(data.size()));
  const std::string body = std::string(type, 4) + data;
  out += body;
  Put32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

}  // namespace

bool WritePng(const Image& image, const std::string& path) {
  std::string raw;
  raw.reserve(size_t(image.height) * (size_t(image.width) * 3 + 1));
  for (int y = 0; y < image.height; ++y) {
    raw.push_back('\0');  // no filter
    for (int x = 0; x < image.width; ++x) {
      const uint32_t p = image.pixels[size_t(y) * size_t(image.width) + size_t(x)];
      raw.push_back(char(p >> 16));
      raw.push_back(char(p >> 8));
      raw.push_back(char(p));
    }
  }
  uLongf size = compressBound(uLong(raw.size()));
  std::string packed(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()), 6) != Z_OK) {
    return false;
  }
  packed.resize(size);
  std::string header;
  Put32(header, uint32_t(image.width));
  Put32(header, uint32_t(image.height));
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
  std::string png = "\x89PNG\r\n\x1a\n";
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", packed);
  Chunk(png, "IEND", "");
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace host
