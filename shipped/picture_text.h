// The pictures of ELMNT.PCL as text screens, for terminals that show only character cells:
// 80 x 25 cells of a code-page-437 character and an attribute, as a text page holds them,
// with bit 7 of the attribute a bright background (the adapter's blinking turned off).
// Drawn at build time from the same records and art as the pictures, so that the two
// always agree.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shipped/element_source.h"

struct TextScreen {
  std::vector<uint8_t> cells = std::vector<uint8_t>(4000, 0);

  void Put(int row, int col, uint8_t ch, uint8_t attr);  // rows and columns from 1
  void Write(int row, int col, const std::string& text, uint8_t attr);
  uint8_t Char(int row, int col) const { return cells[size_t(((row - 1) * 80 + col - 1) * 2)]; }
  uint8_t Attr(int row, int col) const { return cells[size_t(((row - 1) * 80 + col - 1) * 2 + 1)]; }
  std::string Text(int row, int col, int length) const;
  std::string Bytes() const { return std::string(cells.begin(), cells.end()); }
};

// `height` and `colours` as for the pictures: 350 lines in 16 colours or two, 200 in two.
TextScreen PeriodicTableText(int height, int colours, const std::vector<ElementRecord>& records);
TextScreen TitleText(int height, int colours);

// Where an element's cell starts: its number on `row`, its symbol on the row below; three
// columns wide.
bool TextCellPlace(int number, int& row, int& col);

// The attribute of a family's cells: in colour, black or white on the family's colour;
// otherwise one of the monochrome looks (normal, bright, reverse).
uint8_t FamilyTextAttr(const std::string& category, int colours);
