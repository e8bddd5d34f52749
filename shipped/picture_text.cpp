#include "shipped/picture_text.h"

#include <algorithm>
#include <array>
#include <map>
#include <tuple>

#include "routines/big_text.h"
#include "shipped/canvas.h"
#include "shipped/picture_art.h"

namespace {

constexpr uint8_t kNormal = 0x07, kBright = 0x0F, kReverse = 0x70;
constexpr uint8_t kWhiteOnBlue = 0x1F;
constexpr int kLeft = 5;  // the column of group 1

int CentreOf(int width) {
  return (80 - width) / 2 + 1;
}

uint8_t Colour(uint8_t fg, uint8_t bg) {
  return uint8_t((bg & 0x0F) << 4 | (fg & 0x0F));  // bit 7: the bright half of the background
}

bool DarkBackground(uint8_t colour) {
  return colour < 7 && colour != 2 && colour != 3;
}

// The legend's entries: a swatch of the family's look and its name, in two columns of five in
// the space the table leaves above its middle (rows 2 to 6, over groups 3 to 12).
void Legend(TextScreen& s, int colours, uint8_t page) {
  int i = 0;
  for (const auto& [category, label] : FamilyLabels()) {
    const int row = 2 + i % 5, col = kLeft + 2 * 4 + 1 + (i / 5) * 21;
    const uint8_t look = FamilyTextAttr(category, colours);
    s.Write(row, col, colours == 16 ? "  " : "Aa", look);
    s.Write(row, col + 3, label, page == 0 ? kNormal : kWhiteOnBlue);
    ++i;
  }
}

}  // namespace

void TextScreen::Put(int row, int col, uint8_t ch, uint8_t attr) {
  if (row < 1 || row > 25 || col < 1 || col > 80) return;
  const size_t at = size_t(((row - 1) * 80 + col - 1) * 2);
  cells[at] = ch;
  cells[at + 1] = attr;
}

void TextScreen::Write(int row, int col, const std::string& text, uint8_t attr) {
  for (size_t i = 0; i < text.size(); ++i) Put(row, col + int(i), uint8_t(text[i]), attr);
}

std::string TextScreen::Text(int row, int col, int length) const {
  std::string text;
  for (int i = 0; i < length && col + i <= 80; ++i) text.push_back(char(Char(row, col + i)));
  return text;
}

bool TextCellPlace(int number, int& row, int& col) {
  int table_row = 0, group = 0;
  if (!TablePosition(number, table_row, group)) return false;
  row = table_row < 7 ? 2 + 2 * table_row : 17 + 2 * (table_row - 7);
  col = kLeft + 4 * group;
  return true;
}

uint8_t FamilyTextAttr(const std::string& category, int colours) {
  if (colours == 16) {
    const uint8_t fill = FamilyColour(category);
    return Colour(DarkBackground(fill) ? 15 : 0, fill);
  }
  // Neighbouring families look different: groups 1, 2, 3 to 12, then the p block.
  static const std::map<std::string, uint8_t> looks = {
      {"Alkali metal", kReverse},    {"Alkaline earth metal", kBright},
      {"Transition metal", kNormal}, {"Post-transition metal", kReverse},
      {"Metalloid", kBright},        {"Nonmetal", kNormal},
      {"Halogen", kReverse},         {"Noble gas", kBright},
      {"Lanthanide", kReverse},      {"Actinide", kBright}};
  auto it = looks.find(category);
  return it == looks.end() ? kNormal : it->second;
}

TextScreen PeriodicTableText(int height, int colours, const std::vector<ElementRecord>& records) {
  (void)height;  // the same cells whatever the lines of the picture
  TextScreen s;
  const uint8_t page = colours == 16 ? 0x10 : 0x00;
  for (size_t i = 0; i < 2000; ++i) s.cells[i * 2 + 1] = page | (page ? 0x0F : kNormal);
  for (size_t i = 0; i < 2000; ++i) s.cells[i * 2] = ' ';
  const std::string title = "Periodic Table of the Elements";
  s.Write(1, CentreOf(int(title.size())), title, page ? kWhiteOnBlue : kBright);
  for (const ElementRecord& r : records) {
    int row = 0, col = 0;
    if (!TextCellPlace(r.number, row, col)) continue;
    const uint8_t look = FamilyTextAttr(r.category, colours);
    std::string number = std::to_string(r.number), symbol = r.symbol;
    number.resize(3, ' ');
    symbol.resize(3, ' ');
    s.Write(row, col, number, look);
    s.Write(row + 1, col, symbol, look);
  }
  // Where the lanthanides and actinides belong, and which they are.
  for (const auto& [period, label, category] :
       {std::tuple<int, const char*, const char*>{5, "57-", "Lanthanide"},
        {6, "89-", "Actinide"}}) {
    const int row = 2 + 2 * period, col = kLeft + 2 * 4;
    const uint8_t look = FamilyTextAttr(category, colours);
    s.Write(row, col, label, look);
    s.Write(row + 1, col, period == 5 ? "71 " : "103", look);
    const std::string span = period == 5 ? "57-71" : "89-103";
    s.Write(period == 5 ? 17 : 19, kLeft + 1, span, page ? kWhiteOnBlue : kNormal);
  }
  Legend(s, colours, page);
  return s;
}

namespace {

// The colour most of a half cell's pixels have, other than the background; the background
// where there is none.
uint8_t HalfColour(const Canvas& c, int x0, int y0, int w, int h, uint8_t background) {
  std::array<int, 16> count{};
  for (int y = y0; y < std::min(y0 + h, c.height); ++y) {
    for (int x = x0; x < std::min(x0 + w, c.width); ++x) ++count[c.At(x, y) & 0x0F];
  }
  count[background] = 0;
  const auto most = std::max_element(count.begin(), count.end());
  return *most > 0 ? uint8_t(most - count.begin()) : background;
}

// The picture's rows [first, last] of cells drawn in half blocks: each cell's top and bottom
// halves take the colour of the pixels under them.
void HalfBlocks(TextScreen& s, const Canvas& c, int first, int last, bool colour) {
  const int cell_h = c.height / 25, half = cell_h / 2;
  for (int row = first; row <= last; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const int x = (col - 1) * 8, y = (row - 1) * cell_h;
      uint8_t top = HalfColour(c, x, y, 8, half, 0);
      uint8_t bottom = HalfColour(c, x, y + half, 8, cell_h - half, 0);
      if (!colour) {
        top = top ? 15 : 0;
        bottom = bottom ? 15 : 0;
      }
      if (top == 0 && bottom == 0) continue;
      if (top == bottom) {
        s.Put(row, col, 0xDB, Colour(top, 0));
      } else if (bottom == 0) {
        s.Put(row, col, 0xDF, Colour(top, 0));
      } else if (top == 0) {
        s.Put(row, col, 0xDC, Colour(bottom, 0));
      } else {
        s.Put(row, col, 0xDF, Colour(top, bottom));
      }
    }
  }
}

}  // namespace

TextScreen TitleText(int height, int colours) {
  TextScreen s;
  for (size_t i = 0; i < 2000; ++i) {
    s.cells[i * 2] = ' ';
    s.cells[i * 2 + 1] = kNormal;
  }
  const bool colour = colours == 16;
  HalfBlocks(s, DrawTitlePicture(height, colours), 1, 17, colour);
  // The name in the big letters of the credits.
  const std::string name = "Tessivar";
  int width = 0;
  for (char c : name) {
    if (const uint8_t* glyph = BigFontGlyph(uint8_t(c))) width += glyph[25] + 1;
  }
  int col = CentreOf(width);
  const uint8_t letters = colour ? 0x0E : kBright;
  for (char c : name) {
    const uint8_t* glyph = BigFontGlyph(uint8_t(c));
    if (glyph == nullptr) continue;
    for (int r = 0; r < 5; ++r) {
      for (int j = 0; j < glyph[25]; ++j) s.Put(18 + r, col + j, glyph[r * 5 + j], letters);
    }
    col += glyph[25] + 1;
  }
  const std::string subtitle = "A study aid for the chemical elements";
  s.Write(24, CentreOf(int(subtitle.size())), subtitle, colour ? kBright : kNormal);
  return s;
}
