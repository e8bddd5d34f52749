#include "pictures/pcx_decoder.h"

#include <array>
#include <vector>

#include "pictures/pcx_kit.h"

namespace {

constexpr size_t kHeader = 128;
constexpr int kLargest = 4096;  // no display of the kit is wider or taller

uint16_t Word(const uint8_t* p) {
  return uint16_t(p[0] | p[1] << 8);
}

// The EGA shows 64 colours: two bits for each of red, green and blue.
uint32_t EgaColour(const uint8_t* rgb) {
  uint32_t c = 0;
  for (int i = 0; i < 3; ++i) c = c << 8 | uint32_t((rgb[i] + 42) / 85 * 85);
  return c;
}

// Run-length decoding, with runs that may go on past the end of a line.
class RunReader {
 public:
  RunReader(LibraryReader& reader, bool encoded) : reader_(reader), encoded_(encoded) {}
  // The next decoded byte, or -1 when the data ends.
  int Next() {
    while (count_ == 0) {  // empty runs (C0h) give nothing
      const int b = reader_.Next();
      if (b < 0) return -1;
      if (encoded_ && (b & 0xC0) == 0xC0) {
        count_ = b & 0x3F;
        value_ = reader_.Next();
        if (value_ < 0) return -1;
      } else {
        count_ = 1;
        value_ = b;
      }
    }
    --count_;
    return value_;
  }

 private:
  LibraryReader& reader_;
  bool encoded_;
  int count_ = 0;
  int value_ = 0;
};

}  // namespace

int16_t DrawPcx(LibraryReader& reader, pc::Video& video, int x, int y) {
  uint8_t header[kHeader];
  if (!reader.Read(header, kHeader)) return reader.read_error() ? kit::kReadError : kit::kNotPcx;
  const int encoding = header[2], bits = header[3], planes = header[65];
  const int xmin = Word(header + 4), ymin = Word(header + 6);
  const int xmax = Word(header + 8), ymax = Word(header + 10);
  const int bytes_per_line = Word(header + 66);
  const int width = xmax - xmin + 1, height = ymax - ymin + 1;
  if (header[0] != 0x0A || encoding > 1 || bits != 1 || (planes != 1 && planes != 4) || width < 1 ||
      height < 1 || width > kLargest || height > kLargest || bytes_per_line < (width + 7) / 8 ||
      bytes_per_line > kLargest / 8 * 2) {
    return kit::kNotPcx;
  }
  if (planes == 4 && video.colours() == 16) {
    std::array<uint32_t, 16> palette{};
    for (int i = 0; i < 16; ++i) palette[size_t(i)] = EgaColour(header + 16 + i * 3);
    video.SetPalette(palette);
  }
  const int screen_w = video.width(), screen_h = video.height();
  uint8_t* pixels = video.pixels();
  const uint8_t mask = uint8_t(video.colours() - 1);
  RunReader runs(reader, encoding == 1);
  std::vector<uint8_t> line(size_t(planes) * size_t(bytes_per_line));
  for (int row = 0; row < height; ++row) {
    for (uint8_t& b : line) {
      const int value = runs.Next();
      if (value < 0) {
        video.PictureChanged();
        return kit::kReadError;  // cut short
      }
      b = uint8_t(value);
    }
    const int sy = y + row;
    if (sy < 0 || sy >= screen_h) continue;
    for (int col = 0; col < width; ++col) {
      const int sx = x + col;
      if (sx < 0 || sx >= screen_w) continue;
      int value = 0;
      for (int p = 0; p < planes; ++p) {
        const uint8_t byte = line[size_t(p * bytes_per_line + col / 8)];
        value |= ((byte >> (7 - col % 8)) & 1) << p;
      }
      pixels[size_t(sy) * size_t(screen_w) + size_t(sx)] = uint8_t(value & mask);
    }
  }
  video.PictureChanged();
  return 0;
}
