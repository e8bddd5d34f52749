// The terminal's colours for the PC's: exact, the nearest of xterm's 256, or the ANSI sixteen
// or eight; and under the contrast palette, text that stands readable on its background.
#pragma once

#include <cstdint>
#include <string>

namespace host {

// The terminal colour number of a PC colour (0 to 15), for a terminal of `colours` colours:
// exact RGB on a direct-colour terminal, the nearest of the 256, the ANSI order on 16 or 8.
int TerminalColour(int pc_colour, int colours);
// The standard sixteen colours as terminals show them by default (xterm's), by ANSI number.
extern const uint32_t kDefaultAnsiColours[16];
// Under the contrast palette on a terminal of `colours` colours (16 or 8): the ANSI colour for
// text of PC colour `fg` on PC colour `bg` that stands at 4.5 : 1 or more on that background
// by the default colours, the nearest to the PC's colour among those (its own where it
// already does).
// `shown`: the sixteen as the terminal shows them (the Linux console's, once set to the PC's).
int ReadableAnsi(int fg, int bg, int colours = 16, const uint32_t* shown = kDefaultAnsiColours);

// The PC's sixteen colours in the ANSI order: what the Linux console is set to show.
void PcColoursInAnsiOrder(uint32_t out[16]);
// The Linux console's palette escape (ESC ] P n rrggbb) for each of `colours`, by ANSI number.
std::string ConsolePaletteCodes(const uint32_t colours[16]);
// The same for the console's own colour map as its GIO_CMAP gives it (48 bytes, r g b each).
std::string ConsolePaletteCodes(const unsigned char map[48]);
// What to send to a Linux console whose colour map (GIO_CMAP) is `map` so that it shows the
// PC's colours, and in `restore` what gives that map back: nothing where it shows them
// already. The map is the consoles' common one, not a console's own palette set with ESC ] P,
// which cannot be read: where the map is the PC's, such a palette is left alone.
std::string ConsolePaletteChange(const unsigned char map[48], std::string& restore);

}  // namespace host
