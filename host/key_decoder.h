// Turns the bytes a terminal sends for keys into BIOS keyboard words. Escape sequences are
// taken whole: one that is not known is dropped, never read as several keys.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class KeyDecoder {
 public:
  // A lone Esc is a key of its own when nothing follows it within this time.
  static constexpr uint64_t kEscapeMicros = 50'000;

  void Feed(std::string_view bytes, uint64_t now_micros);
  // Ends a sequence that has waited too long for its next byte.
  void Expire(uint64_t now_micros);
  // When the pending bytes must be looked at again (0: nothing is pending).
  uint64_t Deadline() const;
  std::vector<uint16_t> Take();

 private:
  // Decodes from the front of pending_; returns false when more bytes are needed.
  bool DecodeOne(bool expired);
  bool DecodeEscape(bool expired);
  void DecodeCsi(std::string_view params, char final_byte);
  void DecodeSs3(char c);

  std::string pending_;
  uint64_t pending_since_ = 0;
  std::vector<uint16_t> keys_;
};

}  // namespace host
