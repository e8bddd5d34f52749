// A frame as the PC's monitor shows it, in pixels: text from an 8 x 16 (or so) font and the
// 16 colours, or the graphics frame buffer through its palette. The window draws it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/psf_font.h"
#include "host/screen_look.h"

namespace host {

struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB, or 0xAARRGGBB where `alpha`
  bool alpha = false;
};

// `blink_on`: blinking text is shown (else it is hidden); `cursor_on`: the cursor is drawn;
// `look`: the text in the contrast palette where it asks for it.
Image RenderFrame(const Frame& frame, const PsfFont& font, bool blink_on, bool cursor_on,
                  const ScreenLook& look = ScreenLook());
// One text cell (0 to 1999) of `cells` drawn into an image of the whole text screen (640 x
// 25 font lines), as RenderFrame draws it: for redrawing only the cells that changed.
void DrawTextCell(Image& image, const Frame& frame, const uint8_t* cells, int cell,
                  const PsfFont& font, bool blink_on, bool cursor_on, bool bright_backgrounds,
                  const ScreenLook& look = ScreenLook());

// A picture's text rendition (frame.picture_text, which must be there) as the terminal
// shows it.
Image RenderPictureText(const Frame& frame, const PsfFont& font,
                        const ScreenLook& look = ScreenLook());

}  // namespace host
