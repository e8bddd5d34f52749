// Turns the bytes a terminal sends for keys into BIOS keyboard words, one byte at a time, so
// that the keys are the same however the bytes are split into reads. Escape sequences are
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
  enum class State { Ground, Escape, CsiParams, CsiIntermediates, LinuxFunction, Ss3, Utf8 };
  void Byte(uint8_t b);
  void Ground(uint8_t b);
  void EndCsi(char final_byte);

  State state_ = State::Ground;
  uint64_t since_ = 0;  // when the sequence under way began
  std::string params_;  // the parameters of the sequence under way (the first few)
  std::string utf8_;    // the bytes of a character under way
  size_t utf8_length_ = 0;
  std::vector<uint16_t> keys_;
};

}  // namespace host
