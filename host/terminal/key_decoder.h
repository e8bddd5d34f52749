// Turns the bytes a terminal sends for keys into BIOS keyboard words, one byte at a time, so
// that the keys are the same however the bytes are split into reads. Escape sequences are
// taken whole: one that is not known is dropped, never read as several keys.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// What the terminal said of itself, in answer to the queries the terminal host sends.
struct TerminalReplies {
  bool device_attributes = false;  // the primary device attributes came (CSI ? ... c)
  bool sixel = false;              // ... with 4 among them
  bool kitty_graphics = false;     // the kitty graphics protocol answered its query
};

class KeyDecoder {
 public:
  // A lone Esc is a key of its own when nothing follows it within this time.
  static constexpr uint64_t kEscapeMicros = 50'000;
  // No key begins as a reply does (CSI ?, APC): a reply is held until its last byte,
  // however long that takes, up to this many bytes; a longer one is dropped.
  static constexpr size_t kReplyBytes = 256;
  // How long after its queries a terminal may still answer them, at most.
  static constexpr uint64_t kOwedAnswerMicros = 1'000'000;

  void Feed(std::string_view bytes, uint64_t now_micros);
  // Ends a sequence that has waited too long for its next byte.
  void Expire(uint64_t now_micros);
  // When the pending bytes must be looked at again (0: nothing is pending, or only a reply
  // that waits for the rest of itself).
  uint64_t Deadline() const;
  std::vector<uint16_t> Take();
  // Answers to queries are taken out of the input here, never read as keys.
  const TerminalReplies& replies() const { return replies_; }

 private:
  enum class State {
    Ground,
    Escape,
    CsiParams,
    CsiIntermediates,
    LinuxFunction,
    Ss3,
    Utf8,
    String,        // a control string (APC, DCS, OSC) up to its terminator
    StringEscape,  // an Esc inside one: the terminator ESC \\, or the string's end
  };
  void Byte(uint8_t b);
  void Ground(uint8_t b);
  void EndCsi(char final_byte);
  void EndString();
  bool InReply() const;
  bool ReplyTooLong();

  State state_ = State::Ground;
  uint64_t since_ = 0;  // when the sequence under way began
  std::string params_;  // the parameters of the sequence under way (the first few)
  std::string utf8_;    // the bytes of a character under way
  size_t utf8_length_ = 0;
  size_t reply_bytes_ = 0;  // of the reply under way
  std::vector<uint16_t> keys_;
  TerminalReplies replies_;
};

}  // namespace host
