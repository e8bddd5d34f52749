// The screen as an image kept from frame to frame and redrawn only where a frame looks
// different: the cells that changed, that blink, or that hold the cursor as it moves or
// blinks; the whole of it after a change of mode or when asked. The PC's text blinks about
// twice a second, its cursor twice as fast. The window and the web page show this image.
#pragma once

#include <cstdint>
#include <vector>

#include "host/frame_image.h"
#include "host/host.h"
#include "host/psf_font.h"

namespace host {

class ScreenPainter {
 public:
  // The pixels of the image that were drawn again: rows [top, bottom), columns [left, right).
  struct Area {
    int top = 0, bottom = 0, left = 0, right = 0;
    bool empty() const { return top >= bottom || left >= right; }
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    static Area Whole(const Image& image) { return {0, image.height, 0, image.width}; }
  };

  // Draws `frame` as it looks at host time `now`; `all`: the whole of it.
  Area Paint(const Frame& frame, const PsfFont& font, uint64_t now, bool all);
  const Image& image() const { return image_; }
  // From the next frame on, drawn whole in this look.
  void SetLook(const ScreenLook& look);
  const ScreenLook& look() const { return look_; }
  // The first moment after `now`, and before `until`, at which the last frame painted looks
  // different by itself (blinking text, a shown cursor); `until` where nothing blinks.
  uint64_t NextChange(uint64_t now, uint64_t until) const;

 private:
  Area PaintText(const Frame& frame, const PsfFont& font, bool all, int blink, int cursor);

  Image image_;
  std::vector<uint8_t> last_text_;
  uint64_t last_serial_ = 0;
  bool last_graphics_ = false;
  int last_blink_ = -1, last_cursor_ = -1, last_cursor_pos_ = -1;
  bool blinking_ = false;  // the last frame has blinking text
  ScreenLook look_;
  bool look_changed_ = false;
};

}  // namespace host
