// The screen image the window and the page keep: after each frame only the cells that look
// different are drawn again, and the area it reports is exactly theirs.
#include "host/screen_painter.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "host/frame_image.h"

namespace {

// A text page of blanks, light grey on black, with blinking brackets at (row 10, column 26)
// and (row 18, column 29), counted from 1 as the screens count them.
std::array<uint8_t, 4000> MenuLikePage() {
  std::array<uint8_t, 4000> cells{};
  for (size_t i = 0; i < cells.size(); i += 2) cells[i] = ' ', cells[i + 1] = 0x07;
  const auto put = [&](int row, int col, char c, uint8_t attr) {
    const size_t at = size_t(((row - 1) * 80 + col - 1) * 2);
    cells[at] = uint8_t(c), cells[at + 1] = attr;
  };
  put(10, 26, '[', 0x87);
  put(18, 29, ']', 0x87);
  return cells;
}

TEST(ScreenPainter, OnlyTheChangedCellsAreDrawnAgain) {
  host::PsfFont font;
  std::string error;
  ASSERT_TRUE(font.Load(host::kDefaultFontPath, error)) << error;
  ASSERT_EQ(font.height(), 16);
  std::array<uint8_t, 4000> cells = MenuLikePage();
  host::Frame frame;
  frame.text = cells.data();
  frame.cursor_visible = false;  // as on the main menu
  host::ScreenPainter painter;
  const host::ScreenPainter::Area whole = painter.Paint(frame, font, 0, true);
  EXPECT_EQ(whole.top, 0);
  EXPECT_EQ(whole.bottom, 400);
  EXPECT_EQ(whole.left, 0);
  EXPECT_EQ(whole.right, 640);

  struct Step {
    const char* what;
    uint64_t now;
    int row, col;  // a cell written before the frame (0: none)
    host::ScreenPainter::Area want;
  };
  // The blink phase turns every 266.667 ms. Pixels: 8 a column, 16 a row.
  const Step steps[] = {
      {"nothing changed", 100'000, 0, 0, {}},
      {"the brackets blink", 270'000, 0, 0, {9 * 16, 18 * 16, 25 * 8, 29 * 8}},
      {"one cell of the status line", 300'000, 25, 75, {24 * 16, 25 * 16, 74 * 8, 75 * 8}},
      {"a blink and a cell together", 540'000, 3, 60, {2 * 16, 18 * 16, 25 * 8, 60 * 8}},
  };
  for (const Step& step : steps) {
    if (step.row > 0) cells[size_t(((step.row - 1) * 80 + step.col - 1) * 2)] ^= 1;
    const host::Image before = painter.image();
    const host::ScreenPainter::Area area = painter.Paint(frame, font, step.now, false);
    const bool blink_on = step.now / 266'667 % 2 == 0;
    // The kept image is the whole frame as it looks now, and differs from before only inside
    // the area.
    EXPECT_EQ(painter.image().pixels, host::RenderFrame(frame, font, blink_on, false, {}).pixels)
        << step.what;
    int outside = 0;
    for (int y = 0; y < 400; ++y) {
      for (int x = 0; x < 640; ++x) {
        const size_t i = size_t(y * 640 + x);
        const bool inside = y >= area.top && y < area.bottom && x >= area.left && x < area.right;
        if (!inside && painter.image().pixels[i] != before.pixels[i]) ++outside;
      }
    }
    EXPECT_EQ(outside, 0) << step.what;
    if (step.want.empty()) {
      EXPECT_TRUE(area.empty()) << step.what;
      continue;
    }
    EXPECT_EQ(area.top, step.want.top) << step.what;
    EXPECT_EQ(area.bottom, step.want.bottom) << step.what;
    EXPECT_EQ(area.left, step.want.left) << step.what;
    EXPECT_EQ(area.right, step.want.right) << step.what;
  }
}

}  // namespace
