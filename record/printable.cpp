#include "record/printable.h"

#include <cstdio>

namespace record {

std::string Printable(const std::string& text) {
  constexpr size_t kMost = 120;
  std::string out;
  size_t i = 0;
  for (; i < text.size() && (out.size() < kMost || (text[i] & 0xC0) == 0x80); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const bool c1 = c == 0xC2 && i + 1 < text.size() &&
                    static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    if (c < 0x20 || c == 0x7F || c1) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c1 ? unsigned(text[++i] & 0xFF) : c);
      out += escaped;
    } else {
      out += char(c);
    }
  }
  if (i < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

}  // namespace record
