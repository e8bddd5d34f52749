/*
 * Buffers terminal bytes in pending_ and peels keys off its front, putting finished BIOS words in
 * keys_ until Take hands them over and leaves the list empty. Feed and Expire both loop over
 * DecodeOne, which passes anything starting with Esc to DecodeEscape. A false result means the
 * bytes so far could still grow into something longer, so they stay buffered. The caller has to
 * call Expire once Deadline has passed, or a lone Esc would wait until more input came.
 */
#include "host/key_decoder.h"

#include <cstdlib>

#include "host/cp437.h"
#include "host/pc_keys.h"

namespace host {

namespace {

constexpr char kEsc = '\x1b';
constexpr size_t kLongestSequence = 32;

// Numbers of "Esc [ n ~" sequences. The function keys have a gap at 16, hence two offsets: 15 - 10
// gives F5 and 17 - 11 gives F6. 0 means no known key.
uint16_t TildeKey(int code) {
  switch (code) {
    case 1:
    case 7: return key::kHome;
    case 2: return key::kIns;
    case 3: return key::kDel;
    case 4:
    case 8: return key::kEnd;
    case 5: return key::kPgUp;
    case 6: return key::kPgDn;
    case 11: case 12: case 13: case 14: case 15: return key::F(code - 10);
    case 17: case 18: case 19: case 20: case 21: return key::F(code - 11);
    case 23: return key::kF11;
    case 24: return key::kF12;
    default: return 0;
  }
}

uint16_t LetterKey(char c) {
  switch (c) {
    case 'A': return key::kUp;
    case 'B': return key::kDown;
    case 'C': return key::kRight;
    case 'D': return key::kLeft;
    case 'H': return key::kHome;
    case 'F': return key::kEnd;
    case 'P': return key::F(1);
    case 'Q': return key::F(2);
    case 'R': return key::F(3);
    case 'S': return key::F(4);
    case 'Z': return 0x0F00;  // Shift+Tab
    default: return 0;
  }
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, uint64_t now_micros) {
  if (pending_.empty()) pending_since_ = now_micros;
  // Each decoded key restarts the clock, so bytes left behind it get the full wait. Bytes that
  // merely extend an unfinished sequence do not restart it.
  pending_.append(bytes);
  while (!pending_.empty() && DecodeOne(false)) pending_since_ = now_micros;
}

void KeyDecoder::Expire(uint64_t now_micros) {
  if (pending_.empty() || now_micros < pending_since_ + kEscapeMicros) return;
  // With expired set, DecodeOne always consumes something, so this loop empties pending_.
  while (!pending_.empty() && DecodeOne(true)) {
  }
  pending_since_ = now_micros;
}

uint64_t KeyDecoder::Deadline() const {
  return pending_.empty() ? 0 : pending_since_ + kEscapeMicros;
}

std::vector<uint16_t> KeyDecoder::Take() {
  std::vector<uint16_t> keys;
  keys.swap(keys_);
  return keys;
}

bool KeyDecoder::DecodeOne(bool expired) {
  const auto b = static_cast<unsigned char>(pending_[0]);
  if (b == uint8_t(kEsc)) return DecodeEscape(expired);
  if (b < 0x80) {
    pending_.erase(0, 1);
    keys_.push_back(b == 0x7F ? key::kBackspace : AsciiKeyWord(b));
    return true;
  }
  char32_t c = 0;
  const int length = DecodeUtf8(pending_, c);
  // A length of 0 waits for the rest of the character; once expired it is treated like a bad byte,
  // and one byte is dropped at a time.
  if (length == 0 && !expired) return false;
  if (length <= 0) {
    pending_.erase(0, 1);  // not UTF-8: dropped
    return true;
  }
  pending_.erase(0, size_t(length));
  const int byte = UnicodeToCp437(c);
  if (byte >= 0) keys_.push_back(uint16_t(byte));  // typed characters come with scan code 0
  return true;
}

bool KeyDecoder::DecodeEscape(bool expired) {
  if (pending_.size() == 1) {
    if (!expired) return false;
    pending_.clear();
    keys_.push_back(key::kEsc);
    return true;
  }
  const char second = pending_[1];
  if (second == '[') {
    // CSI: parameter bytes 30h-3Fh, intermediate bytes 20h-2Fh, a final byte 40h-7Eh.
    size_t i = 2;
    // This must be tested before the general scan, where the second "[" would pass for a final
    // byte and leave the letter to be read as typed text. "Esc [ [ B" gives F2.
    if (i < pending_.size() && pending_[i] == '[') {  // the Linux console's F1 to F5
      if (pending_.size() < 4) {
        if (expired) pending_.clear();
        return expired;
      }
      const char c = pending_[3];
      if (c >= 'A' && c <= 'E') keys_.push_back(key::F(c - 'A' + 1));
      pending_.erase(0, 4);
      return true;
    }
    while (i < pending_.size() && pending_[i] >= 0x30 && pending_[i] <= 0x3F) ++i;
    const size_t params_end = i;
    while (i < pending_.size() && pending_[i] >= 0x20 && pending_[i] <= 0x2F) ++i;
    if (i >= pending_.size()) {
      // The length limit keeps a stream of parameter bytes with no final byte from growing the
      // buffer for ever.
      if (expired || pending_.size() > kLongestSequence) {
        pending_.clear();  // an unfinished sequence is dropped whole
        return true;
      }
      return false;
    }
    const char final_byte = pending_[i];
    // A sequence with intermediate bytes gives no key but is still erased up to its final byte.
    if (final_byte >= 0x40 && final_byte <= 0x7E && params_end == i) {
      DecodeCsi(std::string_view(pending_).substr(2, params_end - 2), final_byte);
    }
    pending_.erase(0, i + 1);
    return true;
  }
  if (second == 'O') {
    if (pending_.size() < 3) {
      // "Esc O" may be the start of a function key or Alt+O; only the timeout settles it as Alt+O.
      if (!expired) return false;
      pending_.clear();
      keys_.push_back(AltKeyWord('o'));
      return true;
    }
    DecodeSs3(pending_[2]);
    pending_.erase(0, 3);
    return true;
  }
  if (second == kEsc) {  // Esc pressed twice, or Esc before a sequence
    // Only the first Esc goes; the second stays to start its own sequence, so Esc Esc [ A gives
    // Esc, then Up.
    pending_.erase(0, 1);
    keys_.push_back(key::kEsc);
    return true;
  }
  // Alt with a key: the terminal sends Esc first.
  if (const uint16_t word = AltKeyWord(second)) keys_.push_back(word);
  pending_.erase(0, 2);
  return true;
}

void KeyDecoder::DecodeCsi(std::string_view params, char final_byte) {
  // Private sequences, whose parameters start with a character such as "?" or "<", give no key.
  if (!params.empty() && (params[0] < '0' || params[0] > '9') && params[0] != ';') return;
  // Only the first number counts, so modifiers are ignored: "1;5A" reads as 1 and gives plain Up,
  // while "5~" gives PgUp.
  const int first = params.empty() ? 1 : std::atoi(std::string(params).c_str());
  uint16_t word = 0;
  if (final_byte == '~') {
    word = TildeKey(first);
  } else if (first == 1 || params.empty()) {
    word = LetterKey(final_byte);
  }
  if (word) keys_.push_back(word);
}

void KeyDecoder::DecodeSs3(char c) {
  if (const uint16_t word = LetterKey(c)) keys_.push_back(word);
}

}  // namespace host
