#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"

namespace console {

namespace {

// The shortest digits that read back as `magnitude` (> 0): among those of the same length,
// the nearest; `exponent` is the power of ten of the first digit. printf rounds to the
// nearest at each length; where the float's gap below is narrower than above (at a power of
// two), a neighbour of that rounding may read back when it does not, so both are tried.
std::string ShortestDigits(float magnitude, int& exponent) {
  for (int precision = 0; precision < 9; ++precision) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*e", precision, double(magnitude));
    const char* e = std::strchr(text, 'e');
    std::string digits(text, size_t(e - text));
    if (digits.size() > 1) digits.erase(1, 1);  // the point
    exponent = std::atoi(e + 1);
    const long long nearest = std::atoll(digits.c_str());
    std::string best;
    long double best_distance = 0;
    for (long long candidate : {nearest, nearest - 1, nearest + 1}) {
      std::string candidate_digits = std::to_string(candidate);
      if (candidate_digits.size() != digits.size()) continue;  // one digit more or fewer
      const std::string number = candidate_digits + "e" + std::to_string(exponent - precision);
      if (std::strtof(number.c_str(), nullptr) != magnitude) continue;
      const long double distance =
          std::fabs(std::strtold(number.c_str(), nullptr) - static_cast<long double>(magnitude));
      if (best.empty() || distance < best_distance) {
        best = candidate_digits;
        best_distance = distance;
      }
    }
    if (best.empty()) continue;
    while (best.size() > 1 && best.back() == '0') best.pop_back();
    return best;
  }
  exponent = 0;
  return "0";
}

// The digits with the point in its place: "1538", "12.5", "0.0123".
std::string Fixed(const std::string& digits, int exponent) {
  const int count = int(digits.size());
  if (exponent < 0) return "0." + std::string(size_t(-exponent - 1), '0') + digits;
  if (exponent >= count - 1) return digits + std::string(size_t(exponent - count + 1), '0');
  return digits.substr(0, size_t(exponent + 1)) + "." + digits.substr(size_t(exponent + 1));
}

// "1.2345e+07", "1e-05": a point after the first digit where there are more, the exponent
// with at least two digits.
std::string Scientific(const std::string& digits, int exponent) {
  std::string text = digits.substr(0, 1);
  if (digits.size() > 1) text += "." + digits.substr(1);
  char power[16];
  std::snprintf(power, sizeof power, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return text + power;
}

}  // namespace

// The shortest digits that read back as the same 32-bit value: plain between 0.01 and
// 10 million, with an exponent outside, and no 0 before the point (".5").
std::string FormatNumber(float value) {
  if (value == 0) value = 0;  // no "-0"
  const float magnitude = std::fabs(value);
  const bool plain = magnitude == 0 || (magnitude >= 0.01f && magnitude < 1e7f);
  int exponent = 0;
  const std::string digits = magnitude == 0 ? "0" : ShortestDigits(magnitude, exponent);
  std::string text = plain ? Fixed(digits, exponent) : Scientific(digits, exponent);
  if (text.size() > 1 && text[0] == '0' && text[1] == '.') text.erase(0, 1);
  for (char& c : text) {
    if (c == 'e') c = 'E';
  }
  return (std::signbit(value) ? "-" : " ") + text + " ";
}

}  // namespace console
