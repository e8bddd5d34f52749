// How a front end shows the PC's screen, as the learner asks: blinking text shown steadily
// with a steady cursor, and a palette of readable contrast. Settings of the host: the screen
// holds the same cells whatever they say, and by default it looks as the PC's did.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "host/host.h"

namespace host {

struct ScreenLook {
  bool steady = false;    // TESSIVAR_BLINK=off, ?blink=off
  bool contrast = false;  // TESSIVAR_PALETTE=contrast, ?palette=contrast
  bool operator==(const ScreenLook& o) const {
    return steady == o.steady && contrast == o.contrast;
  }
};

// From the settings TESSIVAR_BLINK (on, off) and TESSIVAR_PALETTE (vga, contrast); false and
// a message for a value that is neither.
bool LookFromSettings(ScreenLook& look, std::string& error);

// WCAG 2.1's contrast ratio of two colours (0xRRGGBB), from 1 to 21.
double ContrastRatio(uint32_t a, uint32_t b);

// The smallest ratio the contrast palette allows between text and its background (AA).
inline constexpr double kReadableContrast = 4.5;

// The colour text in `fg` is drawn in on `bg` under the contrast palette: `fg` where it
// already stands at 4.5 : 1, else `fg` taken as little as needed towards white or black
// (whichever gets there first), so that each colour keeps its hue and the backgrounds, the
// periodic table's families among them, stay as they are. Text in its background's own
// colour stays hidden.
uint32_t ReadableForeground(uint32_t fg, uint32_t bg);

// The colours a picture (a graphics frame) is shown in. Under the contrast palette each colour
// that the picture's text lies on, black or white (whichever is beside it more often), is
// taken as little as needed towards white or black to stand at 4.5 : 1 with that text: the
// periodic table's small numbers on its families stay readable, and every colour keeps its hue.
// Otherwise the frame's own palette.
std::array<uint32_t, 16> PictureColours(const Frame& frame, const ScreenLook& look);

}  // namespace host
