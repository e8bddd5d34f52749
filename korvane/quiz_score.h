// The score screen after every quiz turn.
#pragma once

#include <string>

// Shows the share of right answers and the questions asked; returns "Y", "N", "y" or "n".
std::string ShowQuizScore(float correct_answers, float questions_asked);
// A number in the format "###.##": to the nearest hundredth (halves away from zero),
// right-aligned in six characters.
std::string FormatPercent(float value);
