/*
 * Draws library pictures with two things kept between calls: the work buffer and the selected
 * display type. The order is SelectDisplayType, SetDisplayMode(1), then ShowLibraryPicture, which
 * checks that the BIOS mode is the one the type calls for before it opens the library.
 * SetWorkBuffer may be left out, as the kit then falls back on its own 2048 bytes.
 */
#include "pictures/pcx_kit.h"

#include <vector>

#include "pc/machine.h"
#include "pictures/pcx_decoder.h"
#include "pictures/picture_library.h"

namespace {

struct KitState {
  // Points into `own` or at the caller's buffer, which must then outlive the kit's use of it.
  uint8_t* work = nullptr;
  size_t work_size = 0;
  std::vector<uint8_t> own;  // the kit's own buffer for size 0
  int16_t type = -1;         // the selected display type, -1: none
};

KitState& Kit() {
  static KitState kit;
  return kit;
}

void SetBiosMode(uint8_t mode) {
  pc::Regs r;
  r.set_ah(0x00);
  r.set_al(mode);
  pc::Pc().Interrupt(0x10, r);
}

uint8_t BiosMode() {
  pc::Regs r;
  r.set_ah(0x0F);
  pc::Pc().Interrupt(0x10, r);
  return r.al();
}

}  // namespace

int GraphicsModeOf(int16_t type) {
  static const int kModes[] = {0x04, 0x06, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13};
  return type >= 0 && type < int16_t(sizeof kModes / sizeof kModes[0]) ? kModes[type] : -1;
}

int16_t SetWorkBuffer(void* buffer, uint16_t size) {
  KitState& kit = Kit();
  if (size != 0 && size < 2048) return kit::kBadBufferSize;
  if (size == 0 || buffer == nullptr) {
    kit.own.assign(2048, 0);
    kit.work = kit.own.data();
    kit.work_size = kit.own.size();
  } else {
    kit.work = static_cast<uint8_t*>(buffer);
    kit.work_size = size;
  }
  return 0;
}

int16_t SelectDisplayType(int16_t type) {
  if (type < 0 || type > 21) return kit::kBadDisplayType;
  Kit().type = type;
  return 0;
}

int16_t SetDisplayMode(int16_t mode) {
  const KitState& kit = Kit();
  if ((mode != 0 && mode != 1) || kit.type < 0) return kit::kBadMode;
  // Types 9 to 21 have no graphics mode, so mode 1 changes nothing for them and returns 0;
  // ShowLibraryPicture then refuses them, as -1 matches no BIOS mode.
  if (mode == 0) {
    SetBiosMode(kit.type == 9 ? 0x07 : 0x03);
  } else if (GraphicsModeOf(kit.type) >= 0) {
    SetBiosMode(uint8_t(GraphicsModeOf(kit.type)));
  }
  return 0;
}

namespace {

// A picture of the library may have a text rendition beside it (the same name, .TXT: a text
// page of 80 x 25 cells), which a front end without pixels shows in its place.
void ShowTextRendition(const std::string& library, const std::string& member, KitState& kit,
                       pc::Video& video) {
  // "PTABLEEG.PCX" becomes "PTABLEEG.TXT"; a name without a dot just gains the ending.
  const std::string name = member.substr(0, member.find('.')) + ".TXT";
  LibraryReader reader(kit.work, kit.work_size);
  std::vector<uint8_t> cells(4000);
  if (reader.Open(library) == 0 && reader.FindMember(name) == 0 &&
      reader.Read(cells.data(), cells.size())) {
    video.SetPictureText(std::move(cells));
  }
  reader.Close();
}

}  // namespace

int16_t ShowLibraryPicture(const std::string& library, const std::string& member, int16_t x,
                           int16_t y, int16_t page) {
  (void)page;  // the graphics modes used here have one page
  KitState& kit = Kit();
  if (kit.type < 0 || GraphicsModeOf(kit.type) != BiosMode()) return kit::kBadMode;
  if (kit.work == nullptr) SetWorkBuffer(nullptr, 0);
  LibraryReader reader(kit.work, kit.work_size);
  if (const int16_t error = reader.Open(library)) return error;
  int16_t result = reader.FindMember(member);
  if (result == 0) {
    pc::Video& video = pc::Pc().video();
    result = DrawPcx(reader, video, x, y);
    // The second reader gets the same work buffer, so this one is closed first. The text must
    // follow DrawPcx, which raises the serial it is tied to; a missing text does not alter the
    // result.
    reader.Close();
    if (result == 0) ShowTextRendition(library, member, kit, video);
  }
  reader.Close();
  return result;
}
