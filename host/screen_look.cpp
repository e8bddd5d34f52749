/*
 * Turns the look settings into two flags and works out colours that text can be read in.
 * ReadableForeground does the adjusting, measured by ContrastRatio; PictureColours first counts
 * which colours touch black or white pixels, then has each of those adjusted against the ink it
 * meets more often.
 */
#include "host/screen_look.h"

#include <cmath>
#include <cstdlib>

#include "host/settings.h"

namespace host {

namespace {

// Undoes the sRGB curve for each channel, then weighs them; the weights add up to 1, so black
// gives 0 and white 1.
double Luminance(uint32_t rgb) {
  auto channel = [](uint32_t c) {
    const double v = double(c & 0xFF) / 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(rgb >> 16) + 0.7152 * channel(rgb >> 8) + 0.0722 * channel(rgb);
}

uint32_t Mix(uint32_t from, uint32_t to, int step, int steps) {
  uint32_t out = 0;
  for (int shift : {16, 8, 0}) {
    const int a = int(from >> shift & 0xFF), b = int(to >> shift & 0xFF);
    // Signed, as `b - a` is negative when darkening. 0xAA towards 0xFF at step 32 of 64 is 170 +
    // 85 * 32 / 64 = 212; the last step gives `to` exactly.
    out |= uint32_t(a + (b - a) * step / steps) << shift;
  }
  return out;
}

}  // namespace

bool LookFromSettings(ScreenLook& look, std::string& error) {
  const int blink = Choice("TESSIVAR_BLINK", {"on", "off"}, error);
  // A bad blink value skips the palette, so its message is not overwritten.
  const int palette = blink < 0 ? -1 : Choice("TESSIVAR_PALETTE", {"vga", "contrast"}, error);
  look.steady = blink == 1;
  look.contrast = palette == 1;
  return palette >= 0;
}

double ContrastRatio(uint32_t a, uint32_t b) {
  const double la = Luminance(a), lb = Luminance(b);
  // The lighter colour goes on top, so the order of arguments does not matter: white and black
  // give 1.05 / 0.05 = 21.
  return la > lb ? (la + 0.05) / (lb + 0.05) : (lb + 0.05) / (la + 0.05);
}

uint32_t ReadableForeground(uint32_t fg, uint32_t bg) {
  fg &= 0xFFFFFF;
  bg &= 0xFFFFFF;
  if (fg == bg || ContrastRatio(fg, bg) >= kReadableContrast) return fg;
  constexpr int kSteps = 64;
  for (int step = 1; step <= kSteps; ++step) {
    // Both ends are tried at each step, so the smaller change wins; white wins a tie.
    for (uint32_t end : {0xFFFFFFu, 0x000000u}) {
      const uint32_t c = Mix(fg, end, step, kSteps);
      if (ContrastRatio(c, bg) >= kReadableContrast) return c;
    }
  }
  return ContrastRatio(0xFFFFFF, bg) >= ContrastRatio(0, bg) ? 0xFFFFFF : 0;
}

std::array<uint32_t, 16> PictureColours(const Frame& frame, const ScreenLook& look) {
  std::array<uint32_t, 16> colours{};
  for (int i = 0; i < 16; ++i) colours[size_t(i)] = frame.palette ? frame.palette[i] & 0xFFFFFF : 0;
  if (!look.contrast || !frame.graphics || !frame.pixels) return colours;
  // How often each colour lies beside black (0) and white (1) text, pixel by pixel.
  auto text = [&](uint8_t index) {
    // Text is told by its colour, not its index: any palette entry that is pure black or white
    // counts.
    const uint32_t c = colours[index & 15];
    return c == 0 ? 0 : c == 0xFFFFFF ? 1 : -1;
  };
  std::array<std::array<long, 2>, 16> beside{};
  auto count = [&](uint8_t a, uint8_t b) {
    const int t = text(b);
    if (t >= 0 && text(a) < 0) ++beside[a & 15][size_t(t)];
  };
  const int w = frame.width, h = frame.height;
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = frame.pixels + size_t(y) * size_t(w);
    for (int x = 0; x < w; ++x) {
      // Looking only right and down meets each pair of neighbours once; it is counted both ways,
      // since either pixel may be the text.
      if (x + 1 < w) count(row[x], row[x + 1]), count(row[x + 1], row[x]);
      if (y + 1 < h) count(row[x], row[x + w]), count(row[x + w], row[x]);
    }
  }
  for (size_t i = 0; i < 16; ++i) {
    if (beside[i][0] == 0 && beside[i][1] == 0) continue;
    const uint32_t ink = beside[i][0] >= beside[i][1] ? 0x000000 : 0xFFFFFF;
    // The ink stands in the background's place here: the ratio is symmetric, so the colour under
    // the text can be the one that moves.
    colours[i] = ReadableForeground(colours[i], ink);
  }
  return colours;
}

}  // namespace host
