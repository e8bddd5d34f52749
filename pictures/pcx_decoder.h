// ZSoft PCX pictures of one bit per pixel in one plane (two colours) or four planes (sixteen
// colours with the header's palette), run-length decoded into the graphics frame buffer.
#pragma once

#include <cstdint>

#include "pc/video.h"
#include "pictures/picture_library.h"

// Draws the PCX picture the reader stands at with its top left corner at (x, y), clipped to
// the screen: 0, -5 (not a PCX picture this kit can show) or -3 (read error, cut short).
int16_t DrawPcx(LibraryReader& reader, pc::Video& video, int x, int y);
