#include "host/screen_look.h"

#include <cmath>
#include <cstdlib>

namespace host {

namespace {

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
    out |= uint32_t(a + (b - a) * step / steps) << shift;
  }
  return out;
}

bool Setting(const char* name, const char* normal, const char* other, bool& chosen,
             std::string& error) {
  const char* value = std::getenv(name);
  const std::string v = value ? value : "";
  if (v.empty() || v == normal) return true;
  if (v == other) {
    chosen = true;
    return true;
  }
  error = "tessivar: " + std::string(name) + "=" + v + " is not a choice; use " + normal + " or " +
          other;
  return false;
}

}  // namespace

bool LookFromSettings(ScreenLook& look, std::string& error) {
  return Setting("TESSIVAR_BLINK", "on", "off", look.steady, error) &&
         Setting("TESSIVAR_PALETTE", "vga", "contrast", look.contrast, error);
}

double ContrastRatio(uint32_t a, uint32_t b) {
  const double la = Luminance(a), lb = Luminance(b);
  return la > lb ? (la + 0.05) / (lb + 0.05) : (lb + 0.05) / (la + 0.05);
}

uint32_t ReadableForeground(uint32_t fg, uint32_t bg) {
  fg &= 0xFFFFFF;
  bg &= 0xFFFFFF;
  if (fg == bg || ContrastRatio(fg, bg) >= kReadableContrast) return fg;
  constexpr int kSteps = 64;
  for (int step = 1; step <= kSteps; ++step) {
    for (uint32_t end : {0xFFFFFFu, 0x000000u}) {
      const uint32_t c = Mix(fg, end, step, kSteps);
      if (ContrastRatio(c, bg) >= kReadableContrast) return c;
    }
  }
  return ContrastRatio(0xFFFFFF, bg) >= ContrastRatio(0, bg) ? 0xFFFFFF : 0;
}

}  // namespace host
