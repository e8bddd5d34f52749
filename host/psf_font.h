// A PC screen font in the Linux console's PSF format (version 1 or 2, gzipped or not), with
// its glyphs looked up by code page 437 byte through the font's Unicode table.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

// Where the window looks for its font: Debian's console-data package.
inline constexpr char kDefaultFontPath[] = "/usr/share/consolefonts/default8x16.psf.gz";

class PsfFont {
 public:
  // The most a font file may hold, unpacked: a PSF font of 8-pixel-wide cells, 512 glyphs
  // of up to 32 rows and its Unicode table, needs well under this.
  static constexpr size_t kMaxFileBytes = 256 * 1024;
  // Reads the font from a regular file; false and a message when it cannot be read, is
  // larger than kMaxFileBytes, or is not 8 pixels wide.
  bool Load(const std::string& path, std::string& error);
  // The same from the font file's bytes (not gzipped), read from `path`.
  bool Parse(const std::string& data, const std::string& path, std::string& error);
  int height() const { return height_; }
  // The rows of the glyph that shows CP437 byte `b`, one byte a row, high bit leftmost.
  const uint8_t* Glyph(uint8_t b) const { return &glyphs_[size_t(index_[b]) * size_t(height_)]; }

 private:
  int height_ = 0;
  std::vector<uint8_t> glyphs_;
  std::array<uint32_t, 256> index_{};
};

}  // namespace host
