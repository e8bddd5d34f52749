// A graphics frame shown in the terminal with libchafa: kitty, iTerm2 or sixel graphics
// where the terminal has them, coloured Unicode block symbols elsewhere; the 4:3 shape of
// the PC's monitor is kept.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/host.h"

namespace host {

class PictureView {
 public:
  enum class Pixels { Guess, Blocks, Sixel, Kitty };

  virtual ~PictureView() = default;

  // The escape sequences that draw `frame` on a terminal of `cols` x `rows` cells of
  // `cell_width` x `cell_height` pixels (0 when unknown), from the top left corner.
  virtual std::string Render(const Frame& frame, int cols, int rows, int cell_width,
                             int cell_height) = 0;

  // How pictures are drawn: as libchafa guesses from the environment (the default), in
  // blocks, or by a protocol the terminal said it has.
  virtual void Use(Pixels pixels) = 0;
  // Whether the guess from the environment is a pixel protocol.
  virtual bool GuessHasPixels() const = 0;

  // libchafa and the code over it are a module of their own (modules/tessivar-pictures.so beside
  // the programs), loaded when the first picture is to be drawn in pixels or blocks; a
  // terminal that shows the text renditions never loads it. nullptr, and why, when the
  // module or libchafa cannot be loaded.
  static std::unique_ptr<PictureView> Load(int colours, std::string& error);
};

}  // namespace host
