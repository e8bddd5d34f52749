/*
 * Draws shapes and text into an array of palette indexes, with every pixel going through Plot,
 * which drops those outside the picture. Callers may therefore place shapes partly or wholly off
 * the edge. Both text routines look up their glyphs in the same table: Text sets them in cells of
 * equal width, and TightText trims each to the columns it uses.
 */
#include "shipped/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace {

// Each glyph: its character and seven rows of five pixels ('#' set, '.' clear).
const char* const kFont[] = {
    "0 .###. #...# #..## #.#.# ##..# #...# .###.", "1 ..#.. .##.. ..#.. ..#.. ..#.. ..#.. .###.",
    "2 .###. #...# ....# ...#. ..#.. .#... #####", "3 ##### ...#. ..#.. ...#. ....# #...# .###.",
    "4 ...#. ..##. .#.#. #..#. ##### ...#. ...#.", "5 ##### #.... ####. ....# ....# #...# .###.",
    "6 ..##. .#... #.... ####. #...# #...# .###.", "7 ##### ....# ...#. ..#.. .#... .#... .#...",
    "8 .###. #...# #...# .###. #...# #...# .###.", "9 .###. #...# #...# .#### ....# ...#. .##..",
    "A .###. #...# #...# ##### #...# #...# #...#", "B ####. #...# #...# ####. #...# #...# ####.",
    "C .###. #...# #.... #.... #.... #...# .###.", "D ###.. #..#. #...# #...# #...# #..#. ###..",
    "E ##### #.... #.... ####. #.... #.... #####", "F ##### #.... #.... ####. #.... #.... #....",
    "G .###. #...# #.... #.### #...# #...# .####", "H #...# #...# #...# ##### #...# #...# #...#",
    "I .###. ..#.. ..#.. ..#.. ..#.. ..#.. .###.", "J ..### ...#. ...#. ...#. ...#. #..#. .##..",
    "K #...# #..#. #.#.. ##... #.#.. #..#. #...#", "L #.... #.... #.... #.... #.... #.... #####",
    "M #...# ##.## #.#.# #.#.# #...# #...# #...#", "N #...# #...# ##..# #.#.# #..## #...# #...#",
    "O .###. #...# #...# #...# #...# #...# .###.", "P ####. #...# #...# ####. #.... #.... #....",
    "Q .###. #...# #...# #...# #.#.# #..#. .##.#", "R ####. #...# #...# ####. #.#.. #..#. #...#",
    "S .#### #.... #.... .###. ....# ....# ####.", "T ##### ..#.. ..#.. ..#.. ..#.. ..#.. ..#..",
    "U #...# #...# #...# #...# #...# #...# .###.", "V #...# #...# #...# #...# #...# .#.#. ..#..",
    "W #...# #...# #...# #.#.# #.#.# #.#.# .#.#.", "X #...# #...# .#.#. ..#.. .#.#. #...# #...#",
    "Y #...# #...# .#.#. ..#.. ..#.. ..#.. ..#..", "Z ##### ....# ...#. ..#.. .#... #.... #####",
    "a ..... ..... .###. ....# .#### #...# .####", "b #.... #.... #.##. ##..# #...# #...# ####.",
    "c ..... ..... .###. #.... #.... #...# .###.", "d ....# ....# .##.# #..## #...# #...# .####",
    "e ..... ..... .###. #...# ##### #.... .###.", "f ..##. .#..# .#... ###.. .#... .#... .#...",
    "g ..... .#### #...# #...# .#### ....# .###.", "h #.... #.... #.##. ##..# #...# #...# #...#",
    "i ..#.. ..... .##.. ..#.. ..#.. ..#.. .###.", "j ...#. ..... ..##. ...#. ...#. #..#. .##..",
    "k #.... #.... #..#. #.#.. ##... #.#.. #..#.", "l .##.. ..#.. ..#.. ..#.. ..#.. ..#.. .###.",
    "m ..... ..... ##.#. #.#.# #.#.# #...# #...#", "n ..... ..... #.##. ##..# #...# #...# #...#",
    "o ..... ..... .###. #...# #...# #...# .###.", "p ..... ..... ####. #...# ####. #.... #....",
    "q ..... ..... .##.# #..## .#### ....# ....#", "r ..... ..... #.##. ##..# #.... #.... #....",
    "s ..... ..... .###. #.... .###. ....# ####.", "t .#... .#... ###.. .#... .#... .#..# ..##.",
    "u ..... ..... #...# #...# #...# #..## .##.#", "v ..... ..... #...# #...# #...# .#.#. ..#..",
    "w ..... ..... #...# #...# #.#.# #.#.# .#.#.", "x ..... ..... #...# .#.#. ..#.. .#.#. #...#",
    "y ..... ..... #...# #...# .#### ....# .###.", "z ..... ..... ##### ...#. ..#.. .#... #####",
    "- ..... ..... ..... .###. ..... ..... .....", ". ..... ..... ..... ..... ..... .##.. .##..",
    "( ...#. ..#.. .#... .#... .#... ..#.. ...#.", ") .#... ..#.. ...#. ...#. ...#. ..#.. .#...",
    ", ..... ..... ..... ..... .##.. ..#.. .#...", ": ..... .##.. .##.. ..... .##.. .##.. .....",
    "/ ....# ....# ...#. ..#.. .#... #.... #....",
};

// The map is built on the first call from each entry's first character. The pointer returned skips
// that character and the space after it, so rows start 6 characters apart and pixel (row, col) is
// at row * 6 + col.
const char* Glyph(char c) {
  static const std::map<char, const char*> glyphs = [] {
    std::map<char, const char*> m;
    for (const char* g : kFont) m[g[0]] = g + 2;
    return m;
  }();
  auto it = glyphs.find(c);
  return it == glyphs.end() ? nullptr : it->second;
}

}  // namespace

void Canvas::Plot(int x, int y, uint8_t colour) {
  // Pixels are stored row after row from the top. The cast comes before the multiplication, so the
  // index is worked out in size_t and not in int.
  if (x >= 0 && y >= 0 && x < width && y < height) pixels[size_t(y) * width + x] = colour;
}

void Canvas::FillRect(int x, int y, int w, int h, uint8_t colour) {
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) Plot(x + i, y + j, colour);
  }
}

// Draws the one-pixel border inside the given size: with x 10 and w 5 the right edge is column 14.
void Canvas::Frame(int x, int y, int w, int h, uint8_t colour) {
  FillRect(x, y, w, 1, colour);
  FillRect(x, y + h - 1, w, 1, colour);
  FillRect(x, y, 1, h, colour);
  FillRect(x + w - 1, y, 1, h, colour);
}

void Canvas::FillCircle(int cx, int cy, int r, double aspect, uint8_t colour) {
  // Radius 10 with aspect 0.8 reaches 8 rows above and below the centre.
  const int ry = int(std::lround(r * aspect));
  for (int j = -ry; j <= ry; ++j) {
    for (int i = -r; i <= r; ++i) {
      // Both distances are scaled to the radius, so the edge lies at 1. A disc squeezed to a
      // single row has ry 0, and the test avoids dividing by it.
      const double dy = ry > 0 ? double(j) / ry : 0, dx = double(i) / r;
      if (dx * dx + dy * dy <= 1.0) Plot(cx + i, cy + j, colour);
    }
  }
}

void Canvas::Ellipse(int cx, int cy, int rx, int ry, double degrees, double aspect,
                     uint8_t colour) {
  // Draws the outline only. Each point is turned first and squeezed afterwards, so the shape keeps
  // its proportions on tall pixels at any angle.
  const double turn = degrees * M_PI / 180.0;
  // Neighbouring points lie at most about 0.79 pixel apart before the squeeze (2 pi times the
  // larger radius, over 8 times the sum), so an aspect up to 1 leaves no gaps. With both radii 0
  // there are no steps and nothing is drawn.
  const int steps = 8 * (rx + ry);
  for (int s = 0; s < steps; ++s) {
    const double t = 2 * M_PI * s / steps;
    const double x = rx * std::cos(t) * std::cos(turn) - ry * std::sin(t) * std::sin(turn);
    const double y = rx * std::cos(t) * std::sin(turn) + ry * std::sin(t) * std::cos(turn);
    Plot(cx + int(std::lround(x)), cy + int(std::lround(y * aspect)), colour);
  }
}

namespace {

// The columns of glyph `g` that have a pixel set: [first, last]; a blank glyph has none.
bool InkColumns(const char* g, int& first, int& last) {
  // Both start outside the columns 0 to 4, so the first set pixel replaces them; last still at -1
  // tells a blank glyph.
  first = 5;
  last = -1;
  for (int row = 0; row < 7; ++row) {
    for (int col = 0; col < 5; ++col) {
      if (g[row * 6 + col] != '#') continue;
      first = std::min(first, col);
      last = std::max(last, col);
    }
  }
  return last >= 0;
}

}  // namespace

// Measuring and drawing share the same steps, so a call with `draw` false gives exactly the width
// that a drawing call will take, for instance to centre a label.
int Canvas::TightText(int x, int y, const std::string& text, uint8_t colour, bool draw) {
  int at = x;
  for (char c : text) {
    const char* g = Glyph(c);
    int first = 0, last = 0;
    // A space has no entry in the font and comes through here, as does any other unknown
    // character: three clear columns.
    if (g == nullptr || !InkColumns(g, first, last)) {
      at += 3;
      continue;
    }
    for (int row = 0; draw && row < 7; ++row) {
      for (int col = first; col <= last; ++col) {
        if (g[row * 6 + col] == '#') Plot(at + col - first, y + row, colour);
      }
    }
    // The used columns number last - first + 1, and one more is the gap. An 'i' uses columns 1 to
    // 3 and advances by 4.
    at += last - first + 2;
  }
  // Takes off the gap after the last glyph: "ii" advances 8 and returns 7. Empty text returns 0.
  return at > x ? at - x - 1 : 0;
}

int Canvas::Text(int x, int y, const std::string& text, int scale, uint8_t colour) {
  int at = x;
  for (char c : text) {
    // A character without a glyph draws nothing but still takes up its cell, which is how spaces
    // work.
    if (const char* g = Glyph(c)) {
      for (int row = 0; row < 7; ++row) {
        for (int col = 0; col < 5; ++col) {
          if (g[row * 6 + col] == '#')
            FillRect(at + col * scale, y + row * scale, scale, scale, colour);
        }
      }
    }
    // Five font columns and one clear one, each `scale` pixels wide. The return value leaves out
    // the last clear column, in step with TextWidth: two characters at scale 2 advance 24 and
    // return 22.
    at += 6 * scale;
  }
  return at - x - scale;
}
