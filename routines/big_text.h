// Letters five text rows tall, drawn from line-drawing characters straight into video memory.
#pragma once

#include <cstdint>
#include <string>

// The glyph of `c`: five rows of five character codes, then its width; nullptr for a
// character without one.
const uint8_t* BigFontGlyph(uint8_t c);

// Draws `text` from (row, col) of `page`; `col` comes back as the last column used, or 0
// when the last glyph ended in a wrap.
void BigText(int16_t& page, int16_t& row, int16_t& col, int16_t& attribute,
             const std::string& text);
void TextAttribute(int16_t& result, int16_t& foreground, int16_t& background);
void TitleBanner();  // "   Tessivar " at row 5, column 1, white on black
