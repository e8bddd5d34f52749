/*
 * Shows one of two pictures from a library, choosing both the library member and the kit's display
 * type by the adapter found. Each call probes the adapter afresh, switches to graphics, draws,
 * holds the picture, then goes back to text mode. An adapter without a picture gets a coloured
 * text notice instead, with no switch to graphics.
 */
#include "pictures/picture_display.h"

#include <string>

#include "console/console.h"
#include "pc/machine.h"
#include "pictures/adapter_detection.h"
#include "pictures/pcx_kit.h"
#include "routines/big_text.h"
#include "routines/delay.h"

using namespace console;

namespace {

const char kLibrary[] = "ELMNT.PCL";

struct Members {
  const char* ega;
  const char* mono;
  const char* cga;
};

void ShowPicture(const Members& members, bool hold_for_key) {
  int16_t mode = 0, page = 0, rows = 0, memory = 0, flags = 0;
  DetectAdapter(mode, page, rows, memory, flags);
  const PictureVariant variant = ChooseVariant(flags);
  if (variant == PictureVariant::TextNotice) return TextNotice();
  const int16_t type = variant == PictureVariant::Cga          ? 1
                       : variant == PictureVariant::Monochrome ? 4
                                                               : 5;
  const char* member = variant == PictureVariant::Cga          ? members.cga
                       : variant == PictureVariant::Monochrome ? members.mono
                                                               : members.ega;
  // The kit takes its graphics mode from the selected type, so the type must be set first.
  if (SelectDisplayType(type) == 0) SetDisplayMode(1);
  if (ShowLibraryPicture(kLibrary, member, 1, 1, 0) != 0) {
    pc::Pc().dos().Terminate(0);  // what cannot be drawn ends the program, without a word
  }
  if (hold_for_key) {
    WaitForKey();
  } else {
    Delay(4);  // keys do not shorten it
  }
  SetDisplayMode(0);
  TextMode();
}

}  // namespace

void WaitForKey() {
  // An empty string means no key yet, so this polls.
  while (InKey().empty()) {
  }
}

void ShowTitlePicture() {
  ShowPicture({"ELEMENTE.PCX", "ELEMENTM.PCX", "ELEMENTC.PCX"}, false);
}

void ShowPeriodicTable() {
  ShowPicture({"PTABLEEG.PCX", "PTABLEMG.PCX", "PTABLECG.PCX"}, true);
}

void TextNotice() {
  Color(7, 6);
  ClearView();
  Color(15, 0);
  TitleBanner();
  Color(26, 6);
  Locate(12, 23);
  // The 32 blanks cover columns 24 to 55, which the 32-character message then fills in its own
  // colour.
  Print("[" + std::string(32, ' ') + "]");
  Color(14, 6);
  Locate(12, 24);
  Print("PLEASE WAIT, INITIALIZING FILES!");
  Delay(3);
  Color(7, 8);
}
