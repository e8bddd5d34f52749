// The looks a learner can ask for: the contrast palette's colours (WCAG 2.1's ratio) on every
// screen the window and the page draw, and steady text that never changes by itself.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/frame_image.h"
#include "host/screen_look.h"
#include "host/screen_painter.h"
#include "korvane/korvane.h"
#include "pc/vga_palette.h"
#include "tests/support/contrast.h"
#include "tests/support/korvane_session.h"

using namespace testing_support;

namespace {

TEST(ScreenLook, ContrastRatiosAsWcagComputesThem) {
  struct Case {
    uint32_t a, b;
    double ratio;
  };
  // Known values: black on white, WCAG's own #777 on white, and the two the VGA palette
  // fails AA with (bright blue and white on grey).
  const Case cases[] = {{0x000000, 0xFFFFFF, 21.0},
                        {0x777777, 0xFFFFFF, 4.48},
                        {0x5555FF, 0xAAAAAA, 2.19},
                        {0xFFFFFF, 0xAAAAAA, 2.32}};
  for (const Case& c : cases) {
    EXPECT_NEAR(host::ContrastRatio(c.a, c.b), c.ratio, 0.01) << std::hex << c.a;
    EXPECT_NEAR(host::ContrastRatio(c.b, c.a), c.ratio, 0.01) << std::hex << c.a;
  }
}

// Every pair of the sixteen colours is readable in the contrast palette; a pair that was
// already keeps its colour, and text in its background's own colour stays hidden.
TEST(ScreenLook, EveryPairOfTheSixteenColoursIsReadable) {
  for (uint32_t fg : pc::kVgaPalette) {
    for (uint32_t bg : pc::kVgaPalette) {
      const uint32_t shown = host::ReadableForeground(fg, bg);
      if (fg == bg) {
        EXPECT_EQ(shown, fg);
        continue;
      }
      EXPECT_GE(host::ContrastRatio(shown, bg), 4.5) << std::hex << fg << " on " << bg;
      if (host::ContrastRatio(fg, bg) >= 4.5) {
        EXPECT_EQ(shown, fg) << std::hex << fg;
      }
    }
  }
  EXPECT_EQ(host::ReadableForeground(0xFFFFFF, 0x0000AA), 0xFFFFFFu);  // white on blue stays
}

// The main menu, an element screen, a quiz turn and the score, drawn as the window and the
// page draw them: in the contrast palette every text cell stands at 4.5 : 1 or more (in the
// PC's own colours some do not).
TEST(ScreenLook, TheContrastPaletteOnEveryKindOfScreen) {
  Session s;
  s.AddShippedFiles();
  ToMainMenu(s.host);
  s.host.WaitFor("Beep Sounds are").Snapshot("menu");
  s.host.Type("2").WaitFor("Find Data by:").Type("2").WaitFor("? ").Type("26").Enter();
  s.host.WaitFor("Iron").Snapshot("element").Esc().WaitFor("Find Data by:").Esc();
  s.host.WaitFor("Beep Sounds are").Type("3").WaitFor("Quiz Data by:").Type("1");
  s.host.WaitFor("Select the lowest").Type("1").Enter().WaitFor("Select highest").Type("2").Enter();
  s.host.WaitFor("? ").Snapshot("quiz").Type("1").Enter().Type("H").Enter();
  s.host.WaitFor("Press any key").Type("x").WaitFor("ELECTRON").Type("x");
  s.host.WaitFor("Another question").Snapshot("score").Stop();
  RunResult r = s.Run(KorvaneMain);
  ASSERT_EQ(r.kind, RunResult::Stopped) << r.message;
  host::PsfFont font;
  std::string error;
  ASSERT_TRUE(font.Load(host::kDefaultFontPath, error)) << error;
  double vga_least = 21;
  for (const char* name : {"menu", "element", "quiz", "score"}) {
    SCOPED_TRACE(name);
    host::Frame frame;
    frame.text = s.host.snapshot(name).cells.data();
    frame.cursor_visible = false;
    host::ScreenLook contrast;
    contrast.contrast = true;
    std::string where;
    // Row 25 too: the clock and the status line.
    EXPECT_GE(LeastTextContrast(host::RenderFrame(frame, font, true, false, contrast), 25, where),
              4.5)
        << "at " << where;
    vga_least = std::min(vga_least,
                         LeastTextContrast(host::RenderFrame(frame, font, true, false), 25, where));
  }
  EXPECT_LT(vga_least, 4.5);  // the PC's own palette, for the record, does not
}

// The periodic table's picture under the contrast palette: every pixel of its black or white
// text stands at 4.5 : 1 or more on the colour beside it (the transition metals' light blue
// under black numbers stood at 4.13), and only the colour that fell short is changed, little.
// (The black beside the blue background is the screen's edge, not text: its text is white.)
TEST(ScreenLook, ThePicturesTextUnderTheContrastPalette) {
  Session s;
  s.AddShippedFiles();
  ToMainMenu(s.host);
  s.host.WaitFor("Beep Sounds are").Type("4").Idle(3).Stop();
  RunResult r = s.Run(KorvaneMain);
  ASSERT_EQ(r.kind, RunResult::Stopped) << r.message;
  ASSERT_FALSE(s.host.pictures().empty());
  const auto& picture = s.host.pictures().back();
  host::Frame frame;
  frame.graphics = true;
  frame.width = picture.width, frame.height = picture.height;
  frame.pixels = picture.pixels.data();
  frame.palette = picture.palette.data();
  host::ScreenLook contrast;
  contrast.contrast = true;
  // The least ratio of text (black or white) beside another colour, in `colours`.
  auto least = [&](const std::array<uint32_t, 16>& colours) {
    double ratio = 21;
    const int w = frame.width;
    for (int i = 0; i + w + 1 < w * frame.height; ++i) {
      for (int j : {i + 1, i + w}) {
        const uint8_t pa = frame.pixels[i], pb = frame.pixels[j];
        if ((pa == 1 && pb == 0) || (pa == 0 && pb == 1)) continue;
        const uint32_t a = colours[pa], b = colours[pb];
        const bool a_text = a == 0 || a == 0xFFFFFF, b_text = b == 0 || b == 0xFFFFFF;
        if (a_text != b_text) ratio = std::min(ratio, host::ContrastRatio(a, b));
      }
    }
    return ratio;
  };
  const std::array<uint32_t, 16> vga = host::PictureColours(frame, host::ScreenLook{});
  EXPECT_EQ(vga, picture.palette);
  EXPECT_NEAR(least(vga), 4.13, 0.01);
  const std::array<uint32_t, 16> shown = host::PictureColours(frame, contrast);
  EXPECT_GE(least(shown), 4.5);
  for (size_t i = 0; i < 16; ++i) {
    if (i == 9) continue;
    EXPECT_EQ(shown[i], vga[i]) << i;
  }
  EXPECT_LT(host::ContrastRatio(shown[9], 0), 4.7) << std::hex << shown[9];
  // Drawn so by the painter of the window and the page.
  host::PsfFont font;
  std::string error;
  ASSERT_TRUE(font.Load(host::kDefaultFontPath, error)) << error;
  const host::Image image = host::RenderFrame(frame, font, true, false, contrast);
  EXPECT_EQ(std::count(image.pixels.begin(), image.pixels.end(), vga[9]), 0);
  EXPECT_GT(std::count(image.pixels.begin(), image.pixels.end(), shown[9]), 1000);
}

// Steady text: blinking cells shown in their colours, the cursor drawn, and nothing that
// changes by itself, so the window and the page never wake for it.
TEST(ScreenLook, SteadyTextNeverChangesByItself) {
  std::array<uint8_t, 4000> cells{};
  for (size_t i = 0; i < cells.size(); i += 2) cells[i] = ' ', cells[i + 1] = 0x07;
  cells[0] = '[', cells[1] = 0x8E;  // a blinking bracket, yellow on black
  host::Frame frame;
  frame.text = cells.data();
  frame.cursor_row = 2;
  frame.cursor_col = 1;
  host::PsfFont font;
  std::string error;
  ASSERT_TRUE(font.Load(host::kDefaultFontPath, error)) << error;
  host::ScreenPainter blinking, steady;
  host::ScreenLook look;
  look.steady = true;
  steady.SetLook(look);
  for (host::ScreenPainter* p : {&blinking, &steady}) p->Paint(frame, font, 0, true);
  EXPECT_LT(blinking.NextChange(0, 10'000'000), 10'000'000u);
  EXPECT_EQ(steady.NextChange(0, 10'000'000), 10'000'000u);
  const host::Image first = steady.image();
  for (uint64_t t : {140'000, 270'000, 400'000}) {
    EXPECT_TRUE(steady.Paint(frame, font, t, false).empty()) << t;
    EXPECT_EQ(steady.image().pixels, first.pixels) << t;
  }
  // The bracket is drawn in yellow, and the cursor's underline on row 2.
  bool yellow = false;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) yellow = yellow || first.pixels[size_t(y * 640 + x)] == 0xFFFF55;
  EXPECT_TRUE(yellow);
  EXPECT_EQ(first.pixels[size_t((16 + 14) * 640)], 0xAAAAAAu);
}

}  // namespace
