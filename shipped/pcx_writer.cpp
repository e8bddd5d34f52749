/*
 * Builds PCX pictures and the library as byte strings in memory, leaving the writing to the
 * caller. EncodePcx fills a fixed header, then splits each canvas line into bit planes and packs
 * them with EncodeLine. PictureLibraryFile joins named byte strings without looking inside them,
 * so a member need not be a picture.
 */
#include "shipped/pcx_writer.h"

#include <cstring>

#include "pictures/picture_library.h"

namespace {

// Low byte first, written over existing bytes: out must already reach past at + 1.
void PutWord(std::string& out, size_t at, uint16_t value) {
  out[at] = char(value & 0xFF);
  out[at + 1] = char(value >> 8);
}

// Runs of up to 63 equal bytes; a single byte of C0h or more is written as a run of one.
void EncodeLine(const std::vector<uint8_t>& line, std::string& out) {
  for (size_t i = 0; i < line.size();) {
    size_t run = 1;
    while (i + run < line.size() && line[i + run] == line[i] && run < 63) ++run;
    // The top two bits mark a count, which leaves six bits for it. Seventy zero bytes become FF 00
    // C7 00, a lone FFh becomes C1 FF, and a lone 41h stands as it is.
    if (run > 1 || line[i] >= 0xC0) out.push_back(char(0xC0 | run));
    out.push_back(char(line[i]));
    i += run;
  }
}

}  // namespace

std::string EncodePcx(const Canvas& canvas, int planes, const std::array<uint32_t, 16>& palette) {
  std::string out(128, '\0');
  out[0] = 0x0A;  // ZSoft
  out[1] = 5;     // version
  out[2] = 1;     // run-length encoded
  out[3] = 1;     // bits per pixel and plane
  PutWord(out, 4, 0);
  PutWord(out, 6, 0);
  // The header takes the last column and row, counted from 0, hence the - 1.
  PutWord(out, 8, uint16_t(canvas.width - 1));
  PutWord(out, 10, uint16_t(canvas.height - 1));
  PutWord(out, 12, uint16_t(canvas.width));
  PutWord(out, 14, uint16_t(canvas.height));
  for (int i = 0; i < 16; ++i) {
    out[size_t(16 + i * 3)] = char(palette[size_t(i)] >> 16);
    out[size_t(17 + i * 3)] = char(palette[size_t(i)] >> 8);
    out[size_t(18 + i * 3)] = char(palette[size_t(i)]);
  }
  out[65] = char(planes);
  const int bytes_per_line = (canvas.width + 15) / 16 * 2;  // even, as the format asks
  PutWord(out, 66, uint16_t(bytes_per_line));
  PutWord(out, 68, 1);  // colour palette
  std::vector<uint8_t> line(static_cast<size_t>(bytes_per_line));
  for (int y = 0; y < canvas.height; ++y) {
    for (int p = 0; p < planes; ++p) {
      // Bits are only ORed in below, so the previous plane must be wiped first.
      std::fill(line.begin(), line.end(), 0);
      for (int x = 0; x < canvas.width; ++x) {
        // The leftmost pixel is the top bit. Colour 12 (1100 in binary) sets its bit in planes 2
        // and 3.
        if ((canvas.At(x, y) >> p) & 1) line[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
      }
      // Packing each plane's line by itself keeps a run from crossing into the next.
      EncodeLine(line, out);
    }
  }
  return out;
}

std::string PictureLibraryFile(const std::vector<std::pair<std::string, std::string>>& members) {
  std::string out(122, '\0');
  out[0] = 0x70;
  const char note[] = "Tessivar picture library";
  std::memcpy(&out[2], note, sizeof note - 1);
  for (const auto& [name, data] : members) {
    std::string entry(84, '\0');
    entry[0] = 0x01;
    const std::string stored = LibraryReader::EntryName(name);
    // Copies twelve bytes whatever the name's length, so EntryName must return at least that many.
    std::memcpy(&entry[1], stored.data(), 12);
    const auto length = uint32_t(data.size());
    // Low byte first: 300 bytes are stored as 2C 01 00 00.
    for (int i = 0; i < 4; ++i) entry[size_t(14 + i)] = char((length >> (8 * i)) & 0xFF);
    out += entry;
    out += data;
  }
  return out;
}
