// ILSDISPL: what display adapter the machine has, and whether it can show a picture.
#pragma once

#include <cstdint>

// AdapterFlags bits.
namespace adapter_flag {
constexpr int16_t kCga = 1, kMono = 2, kEgaColour = 4, kEgaMono = 8, kVgaColour = 16, kVgaMono = 32,
                  kHercules = 64, kColourEquipment = 128;
}  // namespace adapter_flag

enum class PictureVariant { Cga, TextNotice, EgaColour, Monochrome };

// Probes the adapter; writes the video mode, the active page, the text rows, the EGA/VGA
// memory in KB (untouched when none answers) and the AdapterFlags.
void DetectAdapter(int16_t& mode, int16_t& page, int16_t& rows, int16_t& memory_kb, int16_t& flags);
// The first flag bit found, in the order 1, 2, 4, 8, 16, 32, 64, 128, decides.
PictureVariant ChooseVariant(int16_t flags);
// 1 when the adapter gets a picture, 0 when it gets the text notice.
float CanShowPictures();
