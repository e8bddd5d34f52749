#include "pictures/pcx_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>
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
  // The next `n` decoded bytes; false when the data ends first.
  bool Fill(uint8_t* out, size_t n) {
    while (n > 0) {
      if (count_ == 0 && !NextRun()) return false;
      const size_t take = std::min<size_t>(n, size_t(count_));
      std::memset(out, value_, take);
      out += take;
      n -= take;
      count_ -= int(take);
    }
    return true;
  }

 private:
  // Reads the next run (an empty one, C0h, gives nothing); false at the data's end.
  bool NextRun() {
    const int b = reader_.Next();
    if (b < 0) return false;
    if (encoded_ && (b & 0xC0) == 0xC0) {
      count_ = b & 0x3F;
      value_ = reader_.Next();
      return value_ >= 0;
    }
    count_ = 1;
    value_ = b;
    return true;
  }

  LibraryReader& reader_;
  bool encoded_;
  int count_ = 0;
  int value_ = 0;
};

// Columns [first, end) of a decoded line put on the screen's row `out`, column 0 at `x`:
// each plane's byte holds eight pixels, the leftmost in bit 7, and plane p gives bit p of
// the colour.
void PutLine(const uint8_t* line, int planes, int bytes_per_line, int first, int end, uint8_t mask,
             uint8_t* out, int x) {
  for (int col = first; col < end;) {
    std::array<uint8_t, 4> b{};
    for (int p = 0; p < planes; ++p) b[size_t(p)] = line[size_t(p * bytes_per_line + col / 8)];
    for (int shift = 7 - col % 8; shift >= 0 && col < end; --shift, ++col) {
      const int value = (b[0] >> shift & 1) | (b[1] >> shift & 1) << 1 | (b[2] >> shift & 1) << 2 |
                        (b[3] >> shift & 1) << 3;
      out[x + col] = uint8_t(value & mask);
    }
  }
}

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
  // The picture's columns that fall on the screen.
  const int first = std::max(0, -x), end = std::min(width, screen_w - x);
  for (int row = 0; row < height; ++row) {
    if (!runs.Fill(line.data(), line.size())) {
      video.PictureChanged();
      return kit::kReadError;  // cut short
    }
    const int sy = y + row;
    if (sy < 0 || sy >= screen_h || first >= end) continue;
    PutLine(line.data(), planes, bytes_per_line, first, end, mask,
            pixels + size_t(sy) * size_t(screen_w), x);
  }
  video.PictureChanged();
  return 0;
}
