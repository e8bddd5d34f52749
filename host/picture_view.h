// A graphics frame shown in the terminal with libchafa: kitty, iTerm2 or sixel graphics
// where the terminal has them, coloured Unicode block symbols elsewhere; the 4:3 shape of
// the PC's monitor is kept.
#pragma once

#include <cstdint>
#include <string>

#include "host/host.h"

namespace host {

class PictureView {
 public:
  enum class Pixels { Guess, Blocks, Sixel, Kitty };

  explicit PictureView(int colours);
  ~PictureView();
  PictureView(const PictureView&) = delete;
  PictureView& operator=(const PictureView&) = delete;

  // The escape sequences that draw `frame` on a terminal of `cols` x `rows` cells of
  // `cell_width` x `cell_height` pixels (0 when unknown), from the top left corner.
  std::string Render(const Frame& frame, int cols, int rows, int cell_width, int cell_height);

  // How pictures are drawn: as libchafa guesses from the environment (the default), in
  // blocks, or by a protocol the terminal said it has.
  void Use(Pixels pixels);
  // Whether the guess from the environment is a pixel protocol.
  bool GuessHasPixels() const;

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace host
