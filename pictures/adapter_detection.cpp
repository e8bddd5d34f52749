/*
 * Probes for display adapters, gathers what answers as flag bits and picks a kind of picture from
 * them. BIOS calls come first, because an EGA or VGA found there switches off the memory probe for
 * the segment it uses itself; what still answers at B000h or B800h is then counted as a card of
 * its own. CanShowPictures runs the same probe and reduces the choice to 1 or 0.
 */
#include "pictures/adapter_detection.h"

#include "pc/machine.h"

namespace {

// Save a word, write 55AAh, read it back, restore it: does memory answer there?
bool MemoryHolds(pc::Machine& m, uint16_t segment, uint16_t offset) {
  const uint16_t saved = m.PeekWord(segment, offset);
  m.PokeWord(segment, offset, 0x55AA);
  const bool holds = m.PeekWord(segment, offset) == 0x55AA;
  m.PokeWord(segment, offset, saved);
  return holds;
}

// A Hercules card's vertical sync shows in bit 7 of port 3BAh; other cards leave it still.
bool Bit7Changes(pc::Machine& m) {
  const uint8_t first = m.In(0x3BA) & 0x80;
  // Makes up to 256 * 64 = 16384 reads; a still port costs the full count.
  for (int pass = 0; pass < 256; ++pass) {
    for (int i = 0; i < 64; ++i) {
      if ((m.In(0x3BA) & 0x80) != first) return true;
    }
  }
  return false;
}

}  // namespace

void DetectAdapter(int16_t& mode, int16_t& page, int16_t& rows, int16_t& memory_kb,
                   int16_t& flags) {
  using namespace adapter_flag;
  pc::Machine& m = pc::Pc();
  const uint8_t equipment = m.Peek(pc::bda::kSegment, pc::bda::kEquipment);
  flags = (equipment & 0x30) != 0x30 ? kColourEquipment : 0;

  pc::Regs r;
  r.ax = 0x1A00;
  m.Interrupt(0x10, r);
  if (r.al() == 0x1A && (r.bl() == 7 || r.bl() == 8)) flags += kVgaColour;

  r = pc::Regs{};
  r.set_ah(0x12);
  r.set_bl(0x10);
  m.Interrupt(0x10, r);
  // BL went in as 10h, so finding it unchanged means no EGA or VGA answered. BL = 3 gives (3 + 1)
  // * 64 = 256 KB.
  if (r.bl() != 0x10) {
    if (r.bh() != 0) {
      flags += (flags & kVgaColour) ? kVgaColour : kEgaMono;  // 16 + 16 makes VGA mono
    } else if (!(flags & kVgaColour)) {
      flags += kEgaColour;
    }
    memory_kb = int16_t((r.bl() + 1) * 64);
    pc::Regs font;
    font.ax = 0x1130;
    m.Interrupt(0x10, font);
    rows = int16_t(font.dl() + 1);
  } else {
    rows = 0;
  }

  // Offset 0FA0h is 4000, just past the first 80 x 25 page, so the test word does not show there.
  if (!(flags & (kEgaMono | kVgaMono)) && MemoryHolds(m, 0xB000, 0x0FA0)) flags += kMono;
  if (!(flags & (kEgaColour | kVgaColour)) && MemoryHolds(m, 0xB800, 0x0FA0)) flags += kCga;

  r = pc::Regs{};
  r.set_ah(0x0F);
  m.Interrupt(0x10, r);
  mode = r.al();
  page = r.bh();

  if (!(flags & (kEgaMono | kVgaMono)) && Bit7Changes(m)) {
    bool holds = MemoryHolds(m, 0xB000, 0x7FFE);
    if (!holds) {
      m.Out(0x3BF, 1);
      holds = MemoryHolds(m, 0xB000, 0x7FFE);
    }
    if (holds) flags += kHercules;
  }
  if (rows == 0) rows = (mode < 4 || mode == 7) ? 25 : 0;
}

// Flags 4 + 2 give the text notice, since kMono is tested before kEgaColour; no flags at all give
// EgaColour.
PictureVariant ChooseVariant(int16_t flags) {
  using namespace adapter_flag;
  if (flags & kCga) return PictureVariant::Cga;
  if (flags & kMono) return PictureVariant::TextNotice;
  if (flags & kEgaColour) return PictureVariant::EgaColour;
  if (flags & kEgaMono) return PictureVariant::Monochrome;
  if (flags & kVgaColour) return PictureVariant::EgaColour;
  if (flags & kVgaMono) return PictureVariant::Monochrome;
  if (flags & (kHercules | kColourEquipment)) return PictureVariant::TextNotice;
  return PictureVariant::EgaColour;
}

float CanShowPictures() {
  int16_t mode = 0, page = 0, rows = 0, memory = 0, flags = 0;
  DetectAdapter(mode, page, rows, memory, flags);
  return ChooseVariant(flags) == PictureVariant::TextNotice ? 0.0f : 1.0f;
}
