#include "host/terminal/key_decoder.h"

#include <algorithm>
#include <cstdlib>

#include "pc/cp437.h"
#include "pc/pc_keys.h"

namespace host {

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr size_t kParamsKept = 64;

uint16_t TildeKey(int code) {
  switch (code) {
    case 1:
    case 7:
      return pc::key::kHome;
    case 2:
      return pc::key::kIns;
    case 3:
      return pc::key::kDel;
    case 4:
    case 8:
      return pc::key::kEnd;
    case 5:
      return pc::key::kPgUp;
    case 6:
      return pc::key::kPgDn;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return pc::key::F(code - 10);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return pc::key::F(code - 11);
    case 23:
      return pc::key::kF11;
    case 24:
      return pc::key::kF12;
    default:
      return 0;
  }
}

uint16_t LetterKey(char c) {
  switch (c) {
    case 'A':
      return pc::key::kUp;
    case 'B':
      return pc::key::kDown;
    case 'C':
      return pc::key::kRight;
    case 'D':
      return pc::key::kLeft;
    case 'H':
      return pc::key::kHome;
    case 'F':
      return pc::key::kEnd;
    case 'P':
      return pc::key::F(1);
    case 'Q':
      return pc::key::F(2);
    case 'R':
      return pc::key::F(3);
    case 'S':
      return pc::key::F(4);
    case 'Z':
      return 0x0F00;  // Shift+Tab
    default:
      return 0;
  }
}

// A key with xterm's modifier parameter (1 + Shift 1, Alt 2, Ctrl 4, Meta 8).
uint16_t WithModifiers(uint16_t word, int parameter) {
  if (parameter <= 1 || parameter > 16) return word;
  if (word == 0x0F00) return word;  // Shift+Tab already says its Shift
  return pc::ModifiedKeyWord(word, unsigned(parameter - 1));
}

size_t Utf8Length(uint8_t lead) {
  if ((lead >> 5) == 6) return 2;
  if ((lead >> 4) == 14) return 3;
  if ((lead >> 3) == 30) return 4;
  return 0;
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, uint64_t now_micros) {
  for (char c : bytes) {
    if (state_ == State::Ground) since_ = now_micros;
    Byte(static_cast<uint8_t>(c));
  }
}

// A reply may come in pieces over a slow line, seconds apart: it never times out.
bool KeyDecoder::InReply() const {
  return state_ == State::String || state_ == State::StringEscape ||
         (state_ == State::CsiParams && !params_.empty() && params_[0] == '?');
}

void KeyDecoder::Expire(uint64_t now_micros) {
  if (state_ == State::Ground || InReply() || now_micros < Deadline()) return;
  if (state_ == State::Escape) keys_.push_back(pc::key::kEsc);  // Esc on its own
  if (state_ == State::Ss3) keys_.push_back(pc::AltKeyWord('o'));
  state_ = State::Ground;  // any other sequence cut short is dropped whole
}

uint64_t KeyDecoder::Deadline() const {
  if (state_ == State::Ground || InReply()) return 0;
  return since_ + kEscapeMicros;
}

// A reply that goes on past any a terminal sends is not one: it is dropped, and the bytes
// from here on are read afresh.
bool KeyDecoder::ReplyTooLong() {
  return InReply() && ++reply_bytes_ > kReplyBytes;
}

std::vector<uint16_t> KeyDecoder::Take() {
  std::vector<uint16_t> keys;
  keys.swap(keys_);
  return keys;
}

void KeyDecoder::Byte(uint8_t b) {
  if (ReplyTooLong()) state_ = State::Ground;
  switch (state_) {
    case State::Ground:
      return Ground(b);
    case State::Escape:
      state_ = State::Ground;
      reply_bytes_ = 0;
      if (b == '[') {
        state_ = State::CsiParams;
        params_.clear();
      } else if (b == 'O') {
        state_ = State::Ss3;
        params_.clear();
      } else if (b == '_') {  // APC: a reply (no key sends it), up to its terminator
        state_ = State::String;
        params_.assign(1, char(b));
      } else if (b == kEsc) {  // Esc twice, or Esc before a sequence
        keys_.push_back(pc::key::kEsc);
        state_ = State::Escape;
      } else if (const uint16_t word = pc::AltKeyWord(char(b))) {
        keys_.push_back(word);  // Alt with a key: the terminal sends Esc first
      } else if (b >= 0x80) {
        Ground(b);  // Alt with a character beyond ASCII: the character
      }
      return;
    case State::CsiParams:
      if (b == '[' && params_.empty()) {  // the Linux console's F1 to F5
        state_ = State::LinuxFunction;
      } else if (b >= 0x30 && b <= 0x3F) {
        if (params_.size() < kParamsKept) params_.push_back(char(b));
      } else if (b >= 0x20 && b <= 0x2F) {
        state_ = State::CsiIntermediates;
      } else if (b >= 0x40 && b <= 0x7E) {
        EndCsi(char(b));
      } else {
        state_ = State::Ground;  // broken off by another byte, which is a key of its own
        Ground(b);
      }
      return;
    case State::CsiIntermediates:
      if (b >= 0x20 && b <= 0x2F) return;
      state_ = State::Ground;
      if (b < 0x40 || b > 0x7E) Ground(b);  // a final byte ends it; no known key has these
      return;
    case State::LinuxFunction:
      state_ = State::Ground;
      if (b >= 'A' && b <= 'E') keys_.push_back(pc::key::F(b - 'A' + 1));
      return;
    case State::Ss3:
      if (b >= '0' && b <= '9' && params_.size() < kParamsKept) {  // a modifier, as some send it
        params_.push_back(char(b));
        return;
      }
      state_ = State::Ground;
      if (const uint16_t word = LetterKey(char(b))) {
        const int modifiers = params_.empty() ? 1 : std::atoi(params_.c_str());
        if (const uint16_t modified = WithModifiers(word, modifiers)) keys_.push_back(modified);
      }
      return;
    case State::String:
      if (b == kEsc) {
        state_ = State::StringEscape;
      } else if (b == 0x07) {  // BEL ends it too, as xterm allows
        EndString();
      } else if (params_.size() < kParamsKept) {
        params_.push_back(char(b));
      }
      return;
    case State::StringEscape:
      EndString();
      if (b != '\\') Byte(kEsc), Byte(b);  // not a terminator: the Esc begins something new
      return;
    case State::Utf8:
      if ((b & 0xC0) != 0x80) {  // not a continuation: the character is dropped
        state_ = State::Ground;
        Ground(b);
        return;
      }
      utf8_.push_back(char(b));
      if (utf8_.size() < utf8_length_) return;
      state_ = State::Ground;
      char32_t c = 0;
      if (pc::DecodeUtf8(utf8_, c) == int(utf8_.size())) {
        const int byte = pc::UnicodeToCp437(c);
        if (byte >= 0) keys_.push_back(uint16_t(byte));  // typed characters have scan code 0
      }
      return;
  }
}

void KeyDecoder::Ground(uint8_t b) {
  if (b == kEsc) {
    state_ = State::Escape;
  } else if (b < 0x80) {
    keys_.push_back(b == 0x7F ? pc::key::kBackspace : pc::AsciiKeyWord(b));
  } else if (const size_t length = Utf8Length(b)) {
    state_ = State::Utf8;
    utf8_.assign(1, char(b));
    utf8_length_ = length;
  }
  // any other byte is not UTF-8 and is dropped
}

void KeyDecoder::EndString() {
  state_ = State::Ground;
  // The kitty graphics protocol's answer to a query: _Gi=<id>;OK
  if (params_.compare(0, 2, "_G") == 0 && params_.find(";OK") != std::string::npos) {
    replies_.kitty_graphics = true;
  }
}

void KeyDecoder::EndCsi(char final_byte) {
  state_ = State::Ground;
  if (final_byte == 'c' && !params_.empty() && params_[0] == '?') {  // device attributes
    replies_.device_attributes = true;
    size_t start = 1;
    while (start <= params_.size()) {
      size_t end = params_.find(';', start);
      if (end == std::string::npos) end = params_.size();
      if (params_.compare(start, end - start, "4") == 0) replies_.sixel = true;
      start = end + 1;
    }
    return;
  }
  if (!params_.empty() && (params_[0] < '0' || params_[0] > '9') && params_[0] != ';') return;
  // The key's number, then (xterm's way) 1 + the modifiers held with it.
  int numbers[2] = {params_.empty() ? 1 : 0, 1};
  size_t n = 0;
  for (char c : params_) {
    if (c == ';') {
      if (++n == 2) break;
      numbers[n] = 0;
    } else if (c >= '0' && c <= '9') {
      numbers[n] = std::min(numbers[n] * 10 + (c - '0'), 100000);
    } else {
      break;
    }
  }
  uint16_t word = 0;
  if (final_byte == '~') {
    word = TildeKey(numbers[0]);
  } else if (numbers[0] == 1 || params_.empty()) {
    word = LetterKey(final_byte);
  }
  if (word) word = WithModifiers(word, numbers[1]);
  if (word) keys_.push_back(word);
}

}  // namespace host
