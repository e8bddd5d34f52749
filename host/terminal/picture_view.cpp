#include "host/terminal/picture_view.h"

#include <chafa.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace host {

namespace {

class ChafaPictureView : public PictureView {
 public:
  explicit ChafaPictureView(int colours);
  ~ChafaPictureView() override;
  std::string Render(const Frame& frame, int cols, int rows, int cell_width,
                     int cell_height) override;
  void Use(Pixels pixels) override;
  bool GuessHasPixels() const override;

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace

struct ChafaPictureView::Impl {
  ChafaTermInfo* term = nullptr;
  ChafaPixelMode guessed = CHAFA_PIXEL_MODE_SYMBOLS;
  ChafaPixelMode pixel_mode = CHAFA_PIXEL_MODE_SYMBOLS;
  ChafaCanvasMode canvas_mode = CHAFA_CANVAS_MODE_TRUECOLOR;
};

ChafaPictureView::ChafaPictureView(int colours) : impl_(new Impl) {
  gchar** envp = g_get_environ();
  impl_->term = chafa_term_db_detect(chafa_term_db_get_default(), envp);
  g_strfreev(envp);
  if (chafa_term_info_have_seq(impl_->term, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1)) {
    impl_->pixel_mode = CHAFA_PIXEL_MODE_KITTY;
  } else if (chafa_term_info_have_seq(impl_->term, CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE)) {
    impl_->pixel_mode = CHAFA_PIXEL_MODE_ITERM2;
  } else if (chafa_term_info_have_seq(impl_->term, CHAFA_TERM_SEQ_BEGIN_SIXELS)) {
    impl_->pixel_mode = CHAFA_PIXEL_MODE_SIXELS;
  }
  impl_->guessed = impl_->pixel_mode;
  impl_->canvas_mode = colours >= 0x1000000 ? CHAFA_CANVAS_MODE_TRUECOLOR
                       : colours >= 256     ? CHAFA_CANVAS_MODE_INDEXED_240
                       : colours >= 16      ? CHAFA_CANVAS_MODE_INDEXED_16
                       : colours >= 8       ? CHAFA_CANVAS_MODE_INDEXED_8
                                            : CHAFA_CANVAS_MODE_FGBG;
  // Terminals that say they have direct colour through COLORTERM get it, as most do.
  if (const char* colorterm = g_getenv("COLORTERM")) {
    const std::string ct = colorterm;
    if (ct == "truecolor" || ct == "24bit") impl_->canvas_mode = CHAFA_CANVAS_MODE_TRUECOLOR;
  }
}

void ChafaPictureView::Use(Pixels pixels) {
  switch (pixels) {
    case Pixels::Guess:
      impl_->pixel_mode = impl_->guessed;
      return;
    case Pixels::Blocks:
      impl_->pixel_mode = CHAFA_PIXEL_MODE_SYMBOLS;
      return;
    case Pixels::Sixel:
    case Pixels::Kitty:
      impl_->pixel_mode =
          pixels == Pixels::Sixel ? CHAFA_PIXEL_MODE_SIXELS : CHAFA_PIXEL_MODE_KITTY;
      // The terminal said it has them, whatever its name suggests: the sequences come from
      // libchafa's fallback, which has them all.
      if (ChafaTermInfo* all = chafa_term_db_get_fallback_info(chafa_term_db_get_default())) {
        chafa_term_info_supplement(impl_->term, all);
        chafa_term_info_unref(all);
      }
      return;
  }
}

bool ChafaPictureView::GuessHasPixels() const {
  return impl_->guessed != CHAFA_PIXEL_MODE_SYMBOLS;
}

ChafaPictureView::~ChafaPictureView() {
  chafa_term_info_unref(impl_->term);
  delete impl_;
}

std::string ChafaPictureView::Render(const Frame& frame, int cols, int rows, int cell_width,
                                     int cell_height) {
  if (!frame.pixels || frame.width <= 0 || frame.height <= 0 || cols <= 0 || rows <= 0) return "";
  std::vector<uint8_t> rgb(size_t(frame.width) * frame.height * 3);
  for (size_t i = 0; i < size_t(frame.width) * frame.height; ++i) {
    const uint32_t c = frame.palette[frame.pixels[i] & 0x0F];
    rgb[i * 3] = uint8_t(c >> 16);
    rgb[i * 3 + 1] = uint8_t(c >> 8);
    rgb[i * 3 + 2] = uint8_t(c);
  }
  // The monitor is 4:3 whatever the resolution; a cell is about twice as tall as wide.
  const double font_ratio =
      cell_width > 0 && cell_height > 0 ? double(cell_width) / cell_height : 0.5;
  int width = cols;
  int height = int(std::lround(width * 3.0 / 4.0 * font_ratio));
  if (height > rows) {
    height = rows;
    width = int(std::lround(height * 4.0 / 3.0 / font_ratio));
  }
  width = std::clamp(width, 1, cols);
  height = std::clamp(height, 1, rows);

  ChafaSymbolMap* symbols = chafa_symbol_map_new();
  chafa_symbol_map_add_by_tags(
      symbols,
      ChafaSymbolTags(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_SOLID));
  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_geometry(config, width, height);
  if (cell_width > 0 && cell_height > 0) {
    chafa_canvas_config_set_cell_geometry(config, cell_width, cell_height);
  }
  chafa_canvas_config_set_pixel_mode(config, impl_->pixel_mode);
  chafa_canvas_config_set_canvas_mode(config, impl_->canvas_mode);
  chafa_canvas_config_set_symbol_map(config, symbols);
  ChafaCanvas* canvas = chafa_canvas_new(config);
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGB8, rgb.data(), frame.width, frame.height,
                               frame.width * 3);
  GString* printed = chafa_canvas_print(canvas, impl_->term);
  std::string out(printed->str, printed->len);
  g_string_free(printed, TRUE);
  chafa_canvas_unref(canvas);
  chafa_canvas_config_unref(config);
  chafa_symbol_map_unref(symbols);

  // Each row from its own cell, centred on the screen.
  const int left = (cols - width) / 2 + 1, top = (rows - height) / 2 + 1;
  std::string placed = "\x1b[0m\x1b[2J";
  if (impl_->pixel_mode == CHAFA_PIXEL_MODE_SYMBOLS) {
    int row = top;
    size_t start = 0;
    while (start < out.size()) {
      size_t end = out.find('\n', start);
      if (end == std::string::npos) end = out.size();
      placed += "\x1b[" + std::to_string(row++) + ";" + std::to_string(left) + "H";
      placed.append(out, start, end - start);
      start = end + 1;
    }
  } else {
    placed += "\x1b[" + std::to_string(top) + ";" + std::to_string(left) + "H" + out;
  }
  return placed + "\x1b[0m";
}

}  // namespace host

// The entry of the pictures module (see PictureView::Load).
extern "C" __attribute__((visibility("default"))) host::PictureView* tessivar_new_picture_view(
    int colours) {
  return new host::ChafaPictureView(colours);
}
