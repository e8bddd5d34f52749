#include <array>
#include <memory>
#include <vector>

#include "console/console.h"
#include "pc/machine.h"

namespace console {

namespace {

constexpr int kChannels = 16;
constexpr size_t kBufferSize = 4096;
constexpr char kEndOfFileMark = 0x1A;  // Ctrl+Z ends a DOS text file

struct Channel {
  uint16_t handle = 0;
  std::vector<char> buffer;
  size_t pos = 0, size = 0;
  bool at_end = false;       // no more bytes to read from the file
  bool after_comma = false;  // the last item ended at a comma: another item follows
};

std::array<std::unique_ptr<Channel>, kChannels>& Channels() {
  static std::array<std::unique_ptr<Channel>, kChannels> channels;
  return channels;
}

// The runtime's error number for a failed DOS call.
int ErrorFromDos(uint16_t error) {
  switch (error) {
    case pc::doserr::kFileNotFound:
      return 53;
    case pc::doserr::kPathNotFound:
      return 76;
    case pc::doserr::kTooManyFiles:
      return 67;
    case pc::doserr::kAccessDenied:
      return 75;
    case pc::doserr::kInvalidHandle:
      return 52;
    case pc::doserr::kInvalidDrive:
      return 68;
    default:
      return 57;
  }
}

// For the length of one file operation the runtime answers critical errors itself: it
// notes the code, lets DOS fail the call, and raises its own error for it.
class CriticalScope {
 public:
  CriticalScope() : machine_(pc::Pc()), saved_(machine_.GetVector(0x24)) {
    machine_.SetVector(0x24, [this](pc::Regs& r) {
      code_ = int(r.di & 0xFF);
      r.set_al(pc::critical::kFail);
    });
  }
  ~CriticalScope() { machine_.SetVector(0x24, saved_); }
  CriticalScope(const CriticalScope&) = delete;
  CriticalScope& operator=(const CriticalScope&) = delete;

  // Raises the error of a failed DOS call.
  [[noreturn]] void Raise(uint16_t error) const {
    throw RuntimeError{code_ >= 0 ? CriticalErrorNumber(uint8_t(code_)) : ErrorFromDos(error)};
  }

 private:
  pc::Machine& machine_;
  pc::InterruptHandler saved_;
  int code_ = -1;
};

Channel& OpenChannel(int channel) {
  if (channel < 1 || channel >= kChannels) throw RuntimeError{52};  // bad file number
  std::unique_ptr<Channel>& c = Channels()[size_t(channel)];
  if (!c) throw RuntimeError{52};
  return *c;
}

bool ValidFileName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  for (char ch : name) {
    if (static_cast<unsigned char>(ch) < 0x20 || ch == '"' || ch == '*' || ch == '?') return false;
  }
  return true;
}

// Makes at least one byte available; false at the end of the file.
bool Fill(Channel& c) {
  if (c.pos < c.size) return true;
  if (c.at_end) return false;
  CriticalScope scope;
  uint16_t done = 0;
  const uint16_t error = pc::Pc().dos().Read(c.handle, c.buffer.data(), kBufferSize, done);
  if (error) scope.Raise(error);
  c.pos = 0;
  c.size = done;
  for (size_t i = 0; i < c.size; ++i) {
    if (c.buffer[i] == kEndOfFileMark) {
      c.size = i;
      c.at_end = true;
      break;
    }
  }
  if (done < kBufferSize) c.at_end = true;
  return c.pos < c.size;
}

int PeekByte(Channel& c) {
  return Fill(c) ? static_cast<unsigned char>(c.buffer[c.pos]) : -1;
}

void SkipDelimiter(Channel& c) {
  const int ch = PeekByte(c);
  c.after_comma = ch == ',';
  if (ch == ',' || ch == '\n') {
    ++c.pos;
  } else if (ch == '\r') {
    ++c.pos;
    if (PeekByte(c) == '\n') ++c.pos;
  }
}

}  // namespace

int CriticalErrorNumber(uint8_t code) {
  switch (code) {
    case pc::critical::kWriteProtect:
      return 70;
    case pc::critical::kUnknownUnit:
      return 68;
    case pc::critical::kNotReady:
      return 71;
    case pc::critical::kUnknownMedia:
      return 72;
    case pc::critical::kOutOfPaper:
      return 27;
    case pc::critical::kWriteFault:
      return 25;
    default:
      return 57;
  }
}

void OpenForInput(std::string_view name, int channel) {
  if (channel < 1 || channel >= kChannels) throw RuntimeError{52};
  if (Channels()[size_t(channel)]) throw RuntimeError{55};  // file already open
  if (!ValidFileName(name)) throw RuntimeError{64};
  CriticalScope scope;
  uint16_t handle = 0;
  const uint16_t error = pc::Pc().dos().Open(name, 0, handle);
  if (error) scope.Raise(error);
  auto c = std::make_unique<Channel>();
  c->handle = handle;
  c->buffer.resize(kBufferSize);
  Channels()[size_t(channel)] = std::move(c);
}

void Rewind(int channel) {
  Channel& c = OpenChannel(channel);
  CriticalScope scope;
  uint32_t at = 0;
  const uint16_t error = pc::Pc().dos().Seek(c.handle, 0, 0, at);
  if (error) scope.Raise(error);
  c.pos = c.size = 0;
  c.at_end = false;
  c.after_comma = false;
}

bool Eof(int channel) {
  return PeekByte(OpenChannel(channel)) < 0;
}

std::string InputItem(int channel) {
  Channel& c = OpenChannel(channel);
  while (PeekByte(c) == ' ') ++c.pos;
  if (PeekByte(c) < 0) {
    // An item after a comma at the very end is empty; one more is past the end of the file.
    if (!c.after_comma) throw RuntimeError{62};
    c.after_comma = false;
    return "";
  }
  std::string item;
  if (PeekByte(c) == '"') {
    ++c.pos;
    for (int ch; (ch = PeekByte(c)) >= 0 && ch != '"'; ++c.pos) item.push_back(char(ch));
    if (PeekByte(c) == '"') ++c.pos;
    // Whatever stands between the closing quote and the delimiter is passed over.
    for (int ch; (ch = PeekByte(c)) >= 0 && ch != ',' && ch != '\r' && ch != '\n';) ++c.pos;
  } else {
    for (int ch; (ch = PeekByte(c)) >= 0 && ch != ',' && ch != '\r' && ch != '\n'; ++c.pos) {
      item.push_back(char(ch));
    }
    while (!item.empty() && item.back() == ' ') item.pop_back();
  }
  SkipDelimiter(c);
  return item;
}

float InputNumberItem(int channel) {
  const NumberPrefix number = ReadNumberPrefix(InputItem(channel));
  return number.overflow ? 0.0f : float(number.value);
}

void CloseAll() {
  for (std::unique_ptr<Channel>& c : Channels()) {
    if (!c) continue;
    if (pc::HasCurrentMachine()) pc::Pc().dos().Close(c->handle);
    c.reset();
  }
}

void Kill(std::string_view name) {
  if (!ValidFileName(name)) throw RuntimeError{64};
  CriticalScope scope;
  const uint16_t error = pc::Pc().dos().Delete(name);
  if (error) scope.Raise(error);
}

}  // namespace console
