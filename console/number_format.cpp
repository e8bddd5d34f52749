#include <charconv>
#include <cmath>

#include "console/console.h"

namespace console {

// The shortest digits that read back as the same 32-bit value: plain between 0.01 and
// 10 million, with an exponent outside, and no 0 before the point (".5").
std::string FormatNumber(float value) {
  if (value == 0) value = 0;  // no "-0"
  const float magnitude = std::fabs(value);
  const bool plain = magnitude == 0 || (magnitude >= 0.01f && magnitude < 1e7f);
  char digits[48];
  const auto result =
      std::to_chars(digits, digits + sizeof digits, magnitude,
                    plain ? std::chars_format::fixed : std::chars_format::scientific);
  std::string text(digits, result.ptr);
  if (text.size() > 1 && text[0] == '0' && text[1] == '.') text.erase(0, 1);
  for (char& c : text) {
    if (c == 'e') c = 'E';
  }
  return (std::signbit(value) ? "-" : " ") + text + " ";
}

}  // namespace console
