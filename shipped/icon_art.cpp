/*
 * Draws the icon on a palette-indexed canvas of kSamples times its size each way, then averages
 * each block of samples into one pixel whose alpha is the share covered. IconSvg writes the same
 * shapes as vector elements and needs no canvas. Both get their proportions from IconAtom and
 * their colours from PicturePalette. The backing has to come before the atom, which is painted
 * over it.
 */
#include "shipped/icon_art.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "shipped/canvas.h"
#include "shipped/picture_art.h"

namespace {

constexpr uint8_t kClear = 0, kBlue = 1, kLightCyan = 11, kLightRed = 12, kYellow = 14;
constexpr int kSamples = 4;        // per pixel, in each direction
constexpr double kAtomSpan = 250;  // the atom's width in the title picture, electrons included

// The icon's atom: the title's, with lines and electrons thick enough to be seen small.
AtomShape IconAtom(int size, double scale) {
  AtomShape atom = TitleAtom();
  // Dividing by scale cancels the multiplication done when the atom is drawn, so these minimums
  // hold in final pixels. At size 32 the line is 1.5 pixels, or 6 samples; at 256 it is 6.4
  // pixels.
  const double line = std::max(1.5, size / 40.0) * kSamples;  // in samples
  atom.orbit_thickness = line / scale;
  atom.electron_r = std::max(atom.electron_r, 2.5 * kSamples / scale);
  return atom;
}

// A square of the PC's blue with rounded corners, filling the icon but for a small margin;
// or, for a maskable icon (which the system crops to its own shape), the whole of it.
void Backing(Canvas& c, bool maskable) {
  const int n = c.width, margin = maskable ? 0 : n / 16, radius = maskable ? 0 : n / 8;
  for (int y = margin; y < n - margin; ++y) {
    for (int x = margin; x < n - margin; ++x) {
      // dx and dy are zero except beyond the centre of a corner's arc, so the circle test cuts
      // just the corners. With n = 128, margin 8 and radius 16, the point (8, 24) gives 16 and 0
      // and is drawn, while (8, 8) gives 16 and 16 and stays clear. A radius of 0 lets the whole
      // square pass.
      const int dx = std::max({margin + radius - x, x - (n - margin - radius - 1), 0});
      const int dy = std::max({margin + radius - y, y - (n - margin - radius - 1), 0});
      if (dx * dx + dy * dy <= radius * radius) c.Plot(x, y, kBlue);
    }
  }
}

std::string Hex(uint32_t rgb) {
  // Room for the #, six digits and the closing zero; the mask below keeps it to six digits.
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", unsigned(rgb & 0xFFFFFF));
  return text;
}

}  // namespace

host::Image DrawIcon(int size, bool maskable) {
  const int n = size * kSamples;
  Canvas c(n, n);
  Backing(c, maskable);
  // A maskable icon keeps what matters within the middle circle of 80 %.
  const double scale = (maskable ? 0.56 : 0.8) * n / kAtomSpan;
  DrawAtom(c, IconAtom(size, scale), n / 2.0, n / 2.0, scale, 1.0,
           AtomColours{kLightCyan, kLightRed, kYellow});
  const auto palette = PicturePalette(16);
  host::Image image;
  image.width = image.height = size;
  image.alpha = true;
  image.pixels.resize(size_t(size) * size_t(size));
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      unsigned r = 0, g = 0, b = 0, covered = 0;
      for (int j = 0; j < kSamples; ++j) {
        for (int i = 0; i < kSamples; ++i) {
          const uint8_t index = c.At(x * kSamples + i, y * kSamples + j);
          // Clear samples add nothing to the colour sums; they lower the alpha alone.
          if (index == kClear) continue;
          const uint32_t rgb = palette[index];
          r += rgb >> 16 & 0xFF;
          g += rgb >> 8 & 0xFF;
          b += rgb & 0xFF;
          ++covered;
        }
      }
      if (covered == 0) continue;
      // The colour is divided by covered, not by 16, so edge pixels don't darken: 4 blue samples
      // of 16 give alpha 63 and the full blue.
      const uint32_t alpha = covered * 255 / (kSamples * kSamples);
      image.pixels[size_t(y) * size_t(size) + size_t(x)] =
          alpha << 24 | (r / covered) << 16 | (g / covered) << 8 | (b / covered);
    }
  }
  return image;
}

std::string IconSvg() {
  const int n = 256;
  const double scale = 0.8 * n / kAtomSpan, c = n / 2.0;
  // IconAtom reckons in samples, so the scale is raised by kSamples to match and the factor
  // cancels: 25.6 / (0.8192 * 4) = 7.8 units, drawn at 0.8192 as 6.4 pixels.
  const AtomShape atom = IconAtom(n, scale * kSamples);
  const auto palette = PicturePalette(16);
  char buffer[256];
  std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
      "viewBox=\"0 0 256 256\">\n";
  std::snprintf(buffer, sizeof buffer,
                "  <rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" rx=\"%d\" fill=\"%s\"/>\n",
                n / 16, n / 16, n - n / 8, n - n / 8, n / 8, Hex(palette[kBlue]).c_str());
  svg += buffer;
  // With y growing downwards, rotate turns the same way as the formula in TitleAtom, which keeps
  // the electrons on their orbits.
  for (int turn : atom.orbit_turns) {
    std::snprintf(buffer, sizeof buffer,
                  "  <ellipse cx=\"%g\" cy=\"%g\" rx=\"%.2f\" ry=\"%.2f\" fill=\"none\" "
                  "stroke=\"%s\" stroke-width=\"%.2f\" transform=\"rotate(%d %g %g)\"/>\n",
                  c, c, atom.orbit_rx * scale, atom.orbit_ry * scale,
                  Hex(palette[kLightCyan]).c_str(), atom.orbit_thickness * scale, turn, c, c);
    svg += buffer;
  }
  std::snprintf(buffer, sizeof buffer, "  <circle cx=\"%g\" cy=\"%g\" r=\"%.2f\" fill=\"%s\"/>\n",
                c, c, atom.nucleus_r * scale, Hex(palette[kLightRed]).c_str());
  svg += buffer;
  for (const auto& [x, y] : atom.electrons) {
    std::snprintf(buffer, sizeof buffer,
                  "  <circle cx=\"%.2f\" cy=\"%.2f\" r=\"%.2f\" fill=\"%s\"/>\n", c + x * scale,
                  c + y * scale, atom.electron_r * scale, Hex(palette[kYellow]).c_str());
    svg += buffer;
  }
  return svg + "</svg>\n";
}
