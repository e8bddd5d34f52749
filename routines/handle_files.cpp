#include "routines/handle_files.h"

#include <algorithm>

#include "console/console.h"
#include "pc/machine.h"

int16_t FileErrorCode = 0;

namespace {

// The error number of a DOS error.
int16_t FromDos(uint16_t error) {
  static const int16_t kErrors20To32[] = {58, 61, 67, 62, 80, 81, 82, 83, 84, 73, 85, 86, 87};
  switch (error) {
    case 2:
    case 18:
      return 53;
    case 3:
      return 76;
    case 4:
      return 78;
    case 5:
    case 16:
      return 75;
    case 6:
      return 52;
    case 15:
      return 77;
    case 17:
      return 74;
    default:
      if (error >= 20 && error <= 32) return kErrors20To32[error - 20];
      return 127;
  }
}

// The error number of a critical error code: the device errors as the runtime numbers them,
// 127 for a code that is none of them (a bad request, or beyond general failure).
int16_t FromCritical(uint8_t code) {
  if (code == 0x05 || code > pc::critical::kGeneralFailure) return 127;
  return int16_t(console::CriticalErrorNumber(code));
}

// Leaves a routine at its exit point when the critical-error handler ran during a DOS call.
struct CriticalExit {};

// A handle routine for its length: its own interrupt 24h handler installed, the error code
// cleared; the old vector back on every way out.
class HandleRoutine {
 public:
  HandleRoutine() : machine_(pc::Pc()), saved_(machine_.GetVector(0x24)) {
    dos_major_ = machine_.dos().MajorVersion();
    machine_.SetVector(0x24, [this](pc::Regs& r) { OnCritical(r); });
    FileErrorCode = 0;
  }
  ~HandleRoutine() { machine_.SetVector(0x24, saved_); }
  HandleRoutine(const HandleRoutine&) = delete;
  HandleRoutine& operator=(const HandleRoutine&) = delete;

  pc::Dos& dos() { return machine_.dos(); }

  // Every DOS call goes through here: after a critical error straight to the exit point,
  // after a plain failure with its error number recorded. True when the call succeeded.
  bool Gate(uint16_t error) {
    if (critical_) {
      critical_ = false;
      throw CriticalExit{};
    }
    if (error != 0) FileErrorCode = FromDos(error);
    return error == 0;
  }

  // Sharing and lock violations told apart by the extended error (DOS 3 and later).
  void Refine() {
    if (dos_major_ < 3) return;
    const uint16_t extended = dos().ExtendedError();
    if (extended == pc::doserr::kSharingViolation) FileErrorCode = 86;
    if (extended == pc::doserr::kLockViolation) FileErrorCode = 85;
  }

  template <typename Body>
  static void Run(Body body) {
    HandleRoutine routine;
    try {
      body(routine);
    } catch (const CriticalExit&) {
    }
  }

 private:
  void OnCritical(pc::Regs& r) {
    FileErrorCode = FromCritical(uint8_t(r.di & 0xFF));
    Refine();
    critical_ = true;
    r.set_al(pc::critical::kIgnore);
  }

  pc::Machine& machine_;
  pc::InterruptHandler saved_;
  uint8_t dos_major_ = 0;
  bool critical_ = false;
};

}  // namespace

void FileOpen(const std::string& name, int16_t& handle) {
  HandleRoutine::Run([&](HandleRoutine& r) {
    handle = -1;
    if (name.empty() || name.size() > 64) {
      FileErrorCode = 64;
      return;
    }
    uint16_t h = 0;
    if (!r.Gate(r.dos().Open(name, 2, h))) {
      if (FileErrorCode == 75) r.Refine();
      return;
    }
    handle = int16_t(h);
  });
}

void FileClose(int16_t& handle) {
  HandleRoutine::Run([&](HandleRoutine& r) {
    if (handle >= 0 && handle <= 4) {  // the standard handles stay open
      FileErrorCode = 52;
      return;
    }
    r.Gate(r.dos().Close(uint16_t(handle)));
  });
}

namespace {

// Moves `size` bytes in DOS calls of at most FFF0h bytes each (`call` reads or writes one
// piece): the bytes moved, fewer where the file or the disk has no more, or -1 on a failed
// call.
template <typename Call>
long MoveInPieces(HandleRoutine& r, size_t size, Call call) {
  size_t total = 0;
  while (total < size) {
    const auto ask = uint16_t(std::min<size_t>(size - total, 0xFFF0));
    uint16_t done = 0;
    if (!r.Gate(call(total, ask, done))) return -1;
    total += done;
    if (done < ask) break;
  }
  return long(total);
}

}  // namespace

void FileRead(int16_t& handle, std::string& buffer) {
  HandleRoutine::Run([&](HandleRoutine& r) {
    if (buffer.empty()) {
      FileErrorCode = 83;
      return;
    }
    const long total = MoveInPieces(r, buffer.size(), [&](size_t at, uint16_t ask, uint16_t& done) {
      return r.dos().Read(uint16_t(handle), buffer.data() + at, ask, done);
    });
    if (total >= 0 && size_t(total) < buffer.size())
      FileErrorCode = 62;  // the rest keeps its bytes
  });
}

void FileWrite(int16_t& handle, const std::string& data) {
  HandleRoutine::Run([&](HandleRoutine& r) {
    if (data.empty()) {
      FileErrorCode = 83;
      return;
    }
    const long total = MoveInPieces(r, data.size(), [&](size_t at, uint16_t ask, uint16_t& done) {
      return r.dos().Write(uint16_t(handle), data.data() + at, ask, done);
    });
    if (total >= 0 && size_t(total) < data.size()) FileErrorCode = 61;
  });
}

void FileSeek(int16_t& handle, int32_t& position) {
  HandleRoutine::Run([&](HandleRoutine& r) {
    if (handle == 0) {
      FileErrorCode = 52;
      return;
    }
    uint32_t at = 0;
    r.Gate(r.dos().Seek(uint16_t(handle), 0, position, at));
  });
}

int32_t FileSize(int16_t& handle) {
  int32_t size = -1;
  HandleRoutine::Run([&](HandleRoutine& r) {
    uint32_t here = 0, end = 0, back = 0;
    if (!r.Gate(r.dos().Seek(uint16_t(handle), 1, 0, here))) return;
    if (!r.Gate(r.dos().Seek(uint16_t(handle), 2, 0, end))) return;
    if (!r.Gate(r.dos().Seek(uint16_t(handle), 0, int32_t(here), back))) return;
    size = int32_t(end);
  });
  return size;
}

void XorString(std::string& data, const std::string& key) {
  if (data.empty() || key.empty()) return;
  for (size_t i = 0; i < data.size(); ++i) data[i] = char(data[i] ^ key[i % key.size()]);
}

int16_t FileError() {
  return FileErrorCode != 0 ? -1 : 0;
}
