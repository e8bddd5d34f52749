// A frame as the PC's monitor shows it, in pixels: text from an 8 x 16 (or so) font and the
// 16 colours, or the graphics frame buffer through its palette. The window draws it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/psf_font.h"

namespace host {

struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB, or 0xAARRGGBB where `alpha`
  bool alpha = false;
};

// `blink_on`: blinking text is shown (else it is hidden); `cursor_on`: the cursor is drawn.
Image RenderFrame(const Frame& frame, const PsfFont& font, bool blink_on, bool cursor_on);
// A picture's text rendition (frame.picture_text, which must be there) as the terminal
// shows it.
Image RenderPictureText(const Frame& frame, const PsfFont& font);

}  // namespace host
