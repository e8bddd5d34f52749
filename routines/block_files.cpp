/*
 * Wraps DOS file calls so that both ordinary failures and critical errors come back as one number
 * in the caller's error argument. Each routine checks its arguments, puts a CriticalTrap in place
 * for the rest of its run, and passes what DOS returned through the trap's Result. The trap's
 * destructor restores the interrupt vector on every return path.
 */
#include "routines/block_files.h"

#include "pc/machine.h"

namespace {

// A block routine for its length: an interrupt 24h handler of its own that notes the
// critical error code and answers as the routine needs; the old vector back at the end.
class CriticalTrap {
 public:
  explicit CriticalTrap(uint8_t answer) : machine_(pc::Pc()), saved_(machine_.GetVector(0x24)) {
    // The handler keeps a pointer to this object, which is why copying is ruled out and the
    // destructor must put the old vector back.
    machine_.SetVector(0x24, [this, answer](pc::Regs& r) {
      code_ = int(r.di & 0xFF);
      r.set_al(answer);
    });
  }
  ~CriticalTrap() { machine_.SetVector(0x24, saved_); }
  CriticalTrap(const CriticalTrap&) = delete;
  CriticalTrap& operator=(const CriticalTrap&) = delete;

  pc::Dos& dos() { return machine_.dos(); }
  // The routine's error value for what a DOS call returned.
  int16_t Result(uint16_t dos_error) const {
    // A noted critical error outranks what DOS returned. Code 2 gives 2 and code 0 gives 255, as 0
    // means success; a plain DOS error 5 gives 261.
    if (code_ >= 0) return int16_t(code_ == 0 ? 255 : code_);
    return dos_error ? int16_t(256 + dos_error) : 0;
  }

 private:
  pc::Machine& machine_;
  pc::InterruptHandler saved_;
  // -1 means no critical error so far, since 0 is itself a valid code.
  int code_ = -1;
};

std::string UpToNul(const std::string& name) {
  return name.substr(0, name.find('\0'));
}

int Field(const std::string& text, size_t at) {
  return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

void PutField(std::string& text, size_t at, int value) {
  text[at] = char('0' + value / 10);
  text[at + 1] = char('0' + value % 10);
}

}  // namespace

void FileOpenClose(int16_t& function, const std::string& name, int16_t& access, int16_t& attribute,
                   int16_t& handle, int16_t& error) {
  error = 0;
  CriticalTrap trap(pc::critical::kFail);
  const std::string path = UpToNul(name);
  // Tested before the function number, so a close works whatever `function` holds.
  if (path.empty()) {
    error = trap.Result(trap.dos().Close(uint16_t(handle)));
    return;
  }
  if (function != 0 && function != 1) {  // 2 and 3 are not provided; above 3 are bad
    error = 1;
    return;
  }
  uint16_t h = 0xFFFF;
  const uint16_t result = function == 1 ? trap.dos().Create(path, uint16_t(attribute), h)
                                        : trap.dos().Open(path, uint8_t(access), h);
  error = trap.Result(result);
  handle = error == 0 ? int16_t(h) : int16_t(-1);
}

void FileBlock(int16_t& handle, int16_t& function, int32_t& position, uint8_t* data,
               uint16_t& count, int16_t& error) {
  error = 0;
  if (function != 0 && function != 1) {
    error = 3;
    return;
  }
  CriticalTrap trap(pc::critical::kIgnore);
  // Position 0 means no seek: the transfer goes on from the current file position.
  if (position != 0) {
    uint32_t at = 0;
    error = trap.Result(trap.dos().Seek(uint16_t(handle), 0, position, at));
    if (error) {
      count = 0;
      return;
    }
  }
  uint16_t done = 0;
  const uint16_t result = function == 0 ? trap.dos().Read(uint16_t(handle), data, count, done)
                                        : trap.dos().Write(uint16_t(handle), data, count, done);
  count = done;
  error = trap.Result(result);
}

void FileDateTime(int16_t& handle, int16_t& function, std::string& time, std::string& date,
                  int16_t& error) {
  error = 0;
  if (function != 1 && function != 2) {
    error = 1;
    return;
  }
  // The fields are written in place, so both strings must already have their eight characters; the
  // separators between the fields are left as they are.
  if (time.size() < 8 || date.size() < 8) {
    error = 2;
    return;
  }
  CriticalTrap trap(pc::critical::kFail);
  if (function == 1) {
    uint16_t t = 0, d = 0;
    error = trap.Result(trap.dos().GetStamp(uint16_t(handle), t, d));
    if (error) return;
    PutField(time, 0, t >> 11);
    PutField(time, 3, (t >> 5) & 0x3F);
    PutField(time, 6, (t & 0x1F) * 2);
    PutField(date, 0, (d >> 5) & 0x0F);
    PutField(date, 3, d & 0x1F);
    // PutField and Field agree past 99: 2005 is 105, stored as ":5" and read back as 105.
    PutField(date, 6, (d >> 9) + 80);  // years since 1900
    return;
  }
  // Seconds are kept in units of two, so 31 is stored as 15 and reads back as 30. 13:45:30 packs
  // to 28079.
  const uint16_t t = uint16_t((Field(time, 0) & 0x1F) << 11 | (Field(time, 3) & 0x3F) << 5 |
                              ((Field(time, 6) / 2) & 0x1F));
  const uint16_t d = uint16_t(((Field(date, 6) - 80) & 0x7F) << 9 | (Field(date, 0) & 0x0F) << 5 |
                              (Field(date, 3) & 0x1F));
  error = trap.Result(trap.dos().SetStamp(uint16_t(handle), t, d));
}
