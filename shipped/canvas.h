// A picture being drawn: one palette index per pixel, with the few drawing operations the
// pictures of ELMNT.PCL need, and a small 5 x 7 font of our own for their text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Canvas {
  Canvas(int w, int h) : width(w), height(h), pixels(size_t(w) * h, 0) {}
  int width, height;
  std::vector<uint8_t> pixels;

  void Plot(int x, int y, uint8_t colour);
  uint8_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
  void FillRect(int x, int y, int w, int h, uint8_t colour);
  void Frame(int x, int y, int w, int h, uint8_t colour);
  // A disc of radius r, squeezed vertically by `aspect` (200-line screens have tall pixels).
  void FillCircle(int cx, int cy, int r, double aspect, uint8_t colour);
  // An ellipse of radii rx, ry turned by `degrees`, squeezed vertically by `aspect`.
  void Ellipse(int cx, int cy, int rx, int ry, double degrees, double aspect, uint8_t colour);
  // Text in the 5 x 7 font, each font pixel `scale` pixels square; returns the width drawn.
  int Text(int x, int y, const std::string& text, int scale, uint8_t colour);
  static int TextWidth(const std::string& text, int scale) {
    return int(text.size()) * 6 * scale - scale;
  }
  // The same font set close, for a label in a narrow place: each glyph as wide as its
  // pixels, one clear pixel between glyphs. Returns the width; draws only if `draw`.
  int TightText(int x, int y, const std::string& text, uint8_t colour, bool draw = true);
};
