/*
 * Parses a PSF font in three steps: the header gives the glyph count and sizes, the bitmaps are
 * copied to glyphs_, and the Unicode table, if there is one, fills index_ so that Glyph can go
 * from a code page 437 byte to its bitmap.
 */
#include "host/psf_font.h"

#include <cstring>
#include <map>

#include "pc/cp437.h"

namespace host {

namespace {

// The caller must have checked that four bytes exist at `at`; memcpy allows any alignment.
uint32_t Le32(const std::string& d, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, d.data() + at, 4);
  return v;
}

}  // namespace

bool PsfFont::Parse(const std::string& d, const std::string& path, std::string& error) {
  size_t count = 0, table = 0, glyph_bytes = 0, start = 0;
  bool has_table = false, psf2 = false;
  if (d.size() >= 4 && uint8_t(d[0]) == 0x36 && uint8_t(d[1]) == 0x04) {  // PSF 1
    count = (d[2] & 0x01) ? 512 : 256;
    has_table = (d[2] & 0x02) != 0;
    glyph_bytes = height_ = uint8_t(d[3]);
    start = 4;
  } else if (d.size() >= 32 && Le32(d, 0) == 0x864AB572) {  // PSF 2
    psf2 = true;
    start = Le32(d, 8);
    has_table = (Le32(d, 12) & 1) != 0;
    count = Le32(d, 16);
    glyph_bytes = Le32(d, 20);
    height_ = int(Le32(d, 24));
    if (Le32(d, 28) != 8) {
      error = "the font " + path + " is not 8 pixels wide";
      return false;
    }
  } else {
    error = path + " is not a PSF font";
    return false;
  }
  table = start + count * glyph_bytes;
  // These checks come before any glyph is copied. At 8 pixels a row is one byte, so the glyph size
  // must equal the height, and at least 256 glyphs keep the default index_ within glyphs_.
  if (height_ <= 0 || height_ > 32 || glyph_bytes != size_t(height_) || count < 256 ||
      table > d.size()) {
    error = "the font " + path + " is damaged";
    return false;
  }
  glyphs_.assign(d.begin() + long(start), d.begin() + long(table));
  // Without a Unicode table the glyphs stand in code page 437 order.
  for (uint32_t b = 0; b < 256; ++b) index_[b] = b;
  if (!has_table) return true;
  std::map<char32_t, uint32_t> by_char;
  size_t at = table;
  for (uint32_t glyph = 0; glyph < count && at < d.size(); ++glyph) {
    if (!psf2) {
      for (; at + 1 < d.size(); at += 2) {
        const char32_t c = uint8_t(d[at]) | uint8_t(d[at + 1]) << 8;
        // In PSF 1, 0xFFFF ends a glyph's list of characters; in PSF 2 the byte 0xFF does.
        if (c == 0xFFFF) break;
        // emplace keeps the first glyph that claims a character.
        if (c != 0xFFFE) by_char.emplace(c, glyph);
      }
      at += 2;
    } else {
      while (at < d.size() && uint8_t(d[at]) != 0xFF) {
        char32_t c = 0;
        const int length = pc::DecodeUtf8(std::string_view(d).substr(at), c);
        if (length <= 0) {
          ++at;
          continue;
        }
        by_char.emplace(c, glyph);
        at += size_t(length);
      }
      ++at;
    }
  }
  for (uint32_t b = 0; b < 256; ++b) {
    auto it = by_char.find(b == 0 ? U'\u0000' : pc::Cp437ToUnicode(uint8_t(b)));
    // A byte whose character the table lacks keeps the glyph at its own number, and byte 0 always
    // keeps glyph 0.
    if (b != 0 && it != by_char.end()) index_[b] = it->second;
  }
  return true;
}

}  // namespace host
