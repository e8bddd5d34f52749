// The PCX display kit: draws PCX pictures from a picture library. Each operation returns 0
// for success and a negative code for failure.
#pragma once

#include <cstdint>
#include <string>

namespace kit {
constexpr int16_t kBadBufferSize = -2, kReadError = -3, kNotPcx = -5, kBadDisplayType = -6,
                  kBadMode = -7, kCannotOpen = -1, kNotLibrary = -12, kDamagedEntry = -13,
                  kMemberNotFound = -14;
}  // namespace kit

// The kit's work memory: a caller-owned buffer of `size` bytes (at least 2048), or the
// kit's own 2048 bytes for size 0.
int16_t SetWorkBuffer(void* buffer, uint16_t size);
// One of the kit's display types 0 to 21 (1 "CGA 640x200x2", 4 "EGA 640x350x2",
// 5 "EGA 640x350x16").
int16_t SelectDisplayType(int16_t type);
// 1: the graphics mode of the selected type; 0: text mode.
int16_t SetDisplayMode(int16_t mode);
// Draws member `member` of the library file `library` with its top left corner at (x, y).
int16_t ShowLibraryPicture(const std::string& library, const std::string& member, int16_t x,
                           int16_t y, int16_t page);
// The BIOS video mode of a display type in graphics (-1 for none the virtual PC has).
int GraphicsModeOf(int16_t type);
