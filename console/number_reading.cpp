#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "console/console.h"

namespace console {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

int DigitValue(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9')
    v = c - '0';
  else if (c >= 'a' && c <= 'f')
    v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F')
    v = c - 'A' + 10;
  return v < base ? v : -1;
}

// &H and &O numbers: 16-bit when they fit, else 32-bit, both signed.
NumberPrefix ReadRadix(std::string_view text, size_t i, int base) {
  NumberPrefix out;
  uint64_t value = 0;
  bool any = false;
  while (i < text.size() && DigitValue(text[i], base) >= 0) {
    value = value * uint64_t(base) + uint64_t(DigitValue(text[i], base));
    if (value > 0xFFFFFFFFULL) out.overflow = true;
    any = true;
    ++i;
  }
  out.length = i;
  if (!any) return out;
  if (out.overflow) {
    out.value = std::numeric_limits<double>::infinity();
  } else if (value <= 0xFFFF) {
    out.value = int16_t(uint16_t(value));
  } else {
    out.value = int32_t(uint32_t(value));
  }
  return out;
}

}  // namespace

NumberPrefix ReadNumberPrefix(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  if (i < text.size() && text[i] == '&') {
    if (i + 1 < text.size() && (text[i + 1] == 'H' || text[i + 1] == 'h')) {
      return ReadRadix(text, i + 2, 16);
    }
    if (i + 1 < text.size() && (text[i + 1] == 'O' || text[i + 1] == 'o')) {
      return ReadRadix(text, i + 2, 8);
    }
    return ReadRadix(text, i + 1, 8);
  }

  NumberPrefix out;
  std::string number;
  size_t end = 0;  // just past the last character that belongs to the number
  auto skip_blanks = [&] {
    while (i < text.size() && IsBlank(text[i])) ++i;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    number.push_back(text[i++]);
    end = i;
  }
  bool mantissa = false;
  auto digits = [&] {
    for (;;) {
      skip_blanks();
      if (i >= text.size() || text[i] < '0' || text[i] > '9') return;
      number.push_back(text[i++]);
      end = i;
      mantissa = true;
    }
  };
  digits();
  skip_blanks();
  if (i < text.size() && text[i] == '.') {
    number.push_back('.');
    end = ++i;
    digits();
  }
  skip_blanks();
  if (mantissa && i < text.size() &&
      (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    std::string exponent = "e";
    end = ++i;
    skip_blanks();
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      exponent.push_back(text[i++]);
      end = i;
    }
    bool any = false;
    for (;;) {
      skip_blanks();
      if (i >= text.size() || text[i] < '0' || text[i] > '9') break;
      exponent.push_back(text[i++]);
      end = i;
      any = true;
    }
    if (any) number += exponent;
  }
  out.length = end;
  if (!mantissa) return out;
  out.value = std::strtod(number.c_str(), nullptr);
  if (!std::isfinite(out.value) || std::fabs(out.value) > std::numeric_limits<float>::max()) {
    out.overflow = true;
  }
  return out;
}

double ReadNumber(std::string_view text) {
  return ReadNumberPrefix(text).value;
}

}  // namespace console
