// TWINK0: the title box in the middle of a field of small stars that change shape and colour
// on every clock tick, driven from interrupt 1Ch until it is stopped.
#pragma once

#include <cstdint>
#include <string>

// Draws the title box with `title` and starts the star field around it.
void TwinkleScreen(const std::string& title);
void TwinkleStart(int16_t& top, int16_t& left, int16_t& bottom, int16_t& right, int16_t& background,
                  int16_t& step, int16_t& speed);
void TwinkleExclude(int16_t& top, int16_t& left, int16_t& bottom, int16_t& right);
// Erases the field and takes the tick handler out; nothing when the effect is not running.
void TwinkleStop();

// What the effect is doing, for those who watch it.
struct TwinkleStatus {
  bool running;
  int start_offset;
  int star_index;
  int colour;
  bool fill;
};
TwinkleStatus Twinkling();
