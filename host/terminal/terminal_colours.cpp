#include "host/terminal/terminal_colours.h"

#include <algorithm>
#include <cstdio>

#include "host/screen_look.h"
#include "host/terminal/terminal_host.h"
#include "pc/vga_palette.h"

namespace host {

namespace {

// The ANSI colour of each PC colour 0 to 7 (the PC's order is blue-green-red, ANSI's
// red-green-blue).
constexpr int kAnsiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The colour of xterm's 256 at `index` (16 to 255: the 6 x 6 x 6 cube, then the greys).
uint32_t Rgb256(int index) {
  static const int kLevels[6] = {0, 95, 135, 175, 215, 255};
  if (index >= 232) {
    const uint32_t v = uint32_t(8 + 10 * (index - 232));
    return v << 16 | v << 8 | v;
  }
  const int i = index - 16;
  return uint32_t(kLevels[i / 36]) << 16 | uint32_t(kLevels[i / 6 % 6]) << 8 |
         uint32_t(kLevels[i % 6]);
}

int Nearest256(uint32_t rgb) {
  static const int kLevels[6] = {0, 95, 135, 175, 215, 255};
  const int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
  int best = 16;
  long best_distance = -1;
  auto consider = [&](int index, int cr, int cg, int cb) {
    const long d = long(cr - r) * (cr - r) + long(cg - g) * (cg - g) + long(cb - b) * (cb - b);
    if (best_distance < 0 || d < best_distance) {
      best_distance = d;
      best = index;
    }
  };
  for (int i = 0; i < 216; ++i)
    consider(16 + i, kLevels[i / 36], kLevels[i / 6 % 6], kLevels[i % 6]);
  for (int i = 0; i < 24; ++i) consider(232 + i, 8 + 10 * i, 8 + 10 * i, 8 + 10 * i);
  return best;
}

long Distance(uint32_t a, uint32_t b) {
  long d = 0;
  for (int shift : {16, 8, 0}) {
    const long c = long(a >> shift & 0xFF) - long(b >> shift & 0xFF);
    d += c * c;
  }
  return d;
}

// Of the 256 (beyond the terminal's own first 16), the one nearest `rgb` that stands readable
// on `bg`.
int Readable256(uint32_t rgb, uint32_t bg) {
  const int nearest = Nearest256(rgb);
  if (ContrastRatio(Rgb256(nearest), bg) >= kReadableContrast) return nearest;
  int best = 16;
  long best_distance = -1;
  for (int i = 16; i < 256; ++i) {
    if (ContrastRatio(Rgb256(i), bg) < kReadableContrast) continue;
    const long d = Distance(Rgb256(i), rgb);
    if (best_distance < 0 || d < best_distance) best = i, best_distance = d;
  }
  return best;
}

}  // namespace

int TerminalColour(int pc_colour, int colours) {
  pc_colour &= 15;
  if (colours >= 0x1000000) return int(pc::kVgaPalette[pc_colour]);
  if (colours >= 256) return Nearest256(pc::kVgaPalette[pc_colour]);
  if (colours >= 16) return kAnsiOf[pc_colour & 7] + (pc_colour >= 8 ? 8 : 0);
  return kAnsiOf[pc_colour & 7];
}

const uint32_t kDefaultAnsiColours[16] = {
    0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD, 0x00CDCD, 0xE5E5E5,
    0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00, 0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

int ReadableAnsi(int fg, int bg, int colours, const uint32_t* shown) {
  const int own = TerminalColour(fg, colours), under = TerminalColour(bg, colours);
  const uint32_t shown_bg = shown[under], wanted = pc::kVgaPalette[fg & 15];
  if ((fg & 15) == (bg & 15) || ContrastRatio(shown[own], shown_bg) >= 4.5) return own;
  int best = -1;
  double best_ratio = 0;
  for (int c = 0; c < colours && c < 16; ++c) {
    const double ratio = ContrastRatio(shown[c], shown_bg);
    const bool readable = ratio >= 4.5, best_readable = best_ratio >= 4.5;
    if (best < 0 || (readable && !best_readable) ||
        (readable && Distance(shown[c], wanted) < Distance(shown[best], wanted)) ||
        (!readable && !best_readable && ratio > best_ratio)) {
      best = c, best_ratio = ratio;
    }
  }
  return best;
}

void PcColoursInAnsiOrder(uint32_t out[16]) {
  for (int n = 0; n < 16; ++n) out[n] = pc::kVgaPalette[kAnsiOf[n & 7] | (n & 8)];
}

std::string ConsolePaletteCodes(const uint32_t colours[16]) {
  std::string codes;
  char code[16];
  for (int n = 0; n < 16; ++n) {
    std::snprintf(code, sizeof code, "\x1b]P%x%06x", n, unsigned(colours[n] & 0xFFFFFF));
    codes += code;
  }
  return codes;
}

namespace {

void MapColours(const unsigned char map[48], uint32_t colours[16]) {
  for (int n = 0; n < 16; ++n) {
    colours[n] = uint32_t(map[n * 3]) << 16 | uint32_t(map[n * 3 + 1]) << 8 | map[n * 3 + 2];
  }
}

}  // namespace

std::string ConsolePaletteCodes(const unsigned char map[48]) {
  uint32_t colours[16];
  MapColours(map, colours);
  return ConsolePaletteCodes(colours);
}

std::string ConsolePaletteChange(const unsigned char map[48], std::string& restore) {
  uint32_t shown[16], pc[16];
  MapColours(map, shown);
  PcColoursInAnsiOrder(pc);
  restore.clear();
  if (std::equal(shown, shown + 16, pc,
                 [](uint32_t a, uint32_t b) { return (a & 0xFFFFFF) == (b & 0xFFFFFF); })) {
    return "";
  }
  restore = ConsolePaletteCodes(shown);
  return ConsolePaletteCodes(pc);
}

CellLook TerminalHost::LookFor(uint8_t attr, bool monochrome, bool bright_backgrounds) const {
  int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
  CellLook look;
  if (attr & 0x80) {
    if (bright_backgrounds) {
      bg |= 8;
    } else {
      look.blink = !look_.steady;  // steady: in its colours, never blinking
    }
  }
  if (monochrome) {
    // The monochrome display: underline, bright, reverse and invisible, in grey on black.
    const int masked = attr & 0x77;
    const bool reverse = masked == 0x70;
    const bool invisible = masked == 0x00;
    look.underline = (attr & 0x07) == 0x01 && !reverse;
    look.bold = (attr & 0x08) != 0;
    fg = invisible ? 0 : reverse ? 0 : 7;
    bg = reverse ? 7 : 0;
    if ((attr & 0x08) && !reverse && colour_mode_ >= 16) fg = 15;
  }
  if (colour_mode_ == 0) {
    look.reverse = bg != 0;
    look.bold = look.bold || fg >= 8;
    return look;
  }
  const int pc_fg = fg;     // before the 8 colours' bright as bold
  if (colour_mode_ == 8) {  // bright as bold
    look.bold = look.bold || fg >= 8;
    fg &= 7;
    bg &= 7;
  }
  look.fg = TerminalColour(fg, colour_mode_);
  look.bg = TerminalColour(bg, colour_mode_);
  if (look_.contrast && colour_mode_ >= 256) ReadableColours(fg, bg, look);
  if (look_.contrast && (console_palette_ || colour_mode_ == 8)) {
    // Bright is bold, and shown bright (the Linux console, xterm and tmux with 8 colours): the
    // pick is among the 16 colours as they are drawn, by the PC's own on the Linux console and
    // by the default colours terminals show elsewhere.
    const uint32_t* shown = linux_colours_ ? console_colours_ : kDefaultAnsiColours;
    const int readable = ReadableAnsi(pc_fg, bg, 16, shown);
    look.fg = readable & 7;
    look.bold = (readable & 8) != 0;
  } else if (look_.contrast && colour_mode_ == 16) {
    look.fg = ReadableAnsi(fg, bg, 16);
  }
  return look;
}

// The contrast palette where the terminal's colours are known (256 or direct): the text's
// colour moved as little as needed to stand at 4.5 : 1 on the background as shown. (With 16
// colours, the terminal's own, the pick is by the default colours: ReadableAnsi.)
void TerminalHost::ReadableColours(int fg, int bg, CellLook& look) const {
  const uint32_t fg_rgb = pc::kVgaPalette[fg & 15], bg_rgb = pc::kVgaPalette[bg & 15];
  if (fg_rgb == bg_rgb) return;  // text hidden in its background stays hidden
  if (colour_mode_ >= 0x1000000) {
    look.fg = int(ReadableForeground(fg_rgb, bg_rgb));
    return;
  }
  const uint32_t shown_bg = Rgb256(look.bg);
  look.fg = Readable256(ReadableForeground(fg_rgb, shown_bg), shown_bg);
}

}  // namespace host
