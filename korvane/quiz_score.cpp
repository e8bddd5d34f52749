/*
 * Turns the two quiz counters into a percentage, shows it and polls until the learner answers Y or
 * N, in either case.
 */
#include "korvane/quiz_score.h"

#include <cmath>
#include <cstdio>

#include "console/console.h"
#include "korvane/screen_frame.h"

using namespace console;

std::string FormatPercent(float value) {
  // Rounding to whole hundredths first lets a carry reach the integer part: 99.996 becomes 10000
  // and prints as "100.00". 66.666 becomes 6667 and prints as " 66.67", with one blank to fill six
  // characters.
  const double hundredths = std::floor(std::fabs(double(value)) * 100 + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%s%.0f.%02.0f", value < 0 ? "-" : "",
                std::floor(hundredths / 100), std::fmod(hundredths, 100));
  std::string out = text;
  if (out.size() < 6) out.insert(0, 6 - out.size(), ' ');
  return out;
}

std::string ShowQuizScore(float correct_answers, float questions_asked) {
  // Needs questions_asked above zero; the quiz calls this after a turn, which has already counted
  // its questions. Three right out of four give 0.75 and so 75.
  const float ratio = correct_answers / questions_asked;
  const float percentage = ratio * 100;
  ClearView();
  ScreenHeader();
  FiveChirps();
  Color(0, 15);
  Locate(3, 34);
  Print("Element Quiz");
  Locate(10, 25);
  Print(" Your score so far is " + FormatPercent(percentage) + "%");
  Locate(14, 28);
  Print(" out of ");
  PrintNumber(questions_asked);
  Print(" questions");
  Locate(18, 27);
  Print("Another question ( Y / N )");
  FlashBrackets({{18, 45, 47}, {18, 49, 51}});
  Color(0, 15);
  SelectionPrompt();
  for (;;) {
    const std::string key = InKey();
    if (key == "Y" || key == "N" || key == "y" || key == "n") return key;
  }
}
