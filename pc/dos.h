// DOS: file handles over POSIX files in the current directory (names matched without regard
// to case, as DOS had them), DOS error numbers from the real failures, critical errors through
// interrupt 24h, the date and time of day, and replacing the running program by another.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

class Machine;

// The keys left in the keyboard buffer (and held behind it) when a program replaces itself
// by another, as hex words: on a PC the buffer outlives the program, so the next one finds
// them there.
constexpr const char* kTypeAheadSetting = "TESSIVAR_TYPEAHEAD";

namespace doserr {
constexpr uint16_t kInvalidFunction = 1, kFileNotFound = 2, kPathNotFound = 3, kTooManyFiles = 4,
                   kAccessDenied = 5, kInvalidHandle = 6, kInvalidAccess = 12, kInvalidDrive = 15,
                   kCurrentDirectory = 16, kNotSameDevice = 17, kNoMoreFiles = 18,
                   kGeneralFailure = 31, kSharingViolation = 32, kLockViolation = 33,
                   kFileExists = 80, kFailOnInt24 = 83;
}  // namespace doserr

// Critical error codes, as the handler of interrupt 24h receives them in DI.
namespace critical {
constexpr uint8_t kWriteProtect = 0x00, kUnknownUnit = 0x01, kNotReady = 0x02,
                  kUnknownCommand = 0x03, kDataError = 0x04, kSeekError = 0x06,
                  kUnknownMedia = 0x07, kSectorNotFound = 0x08, kOutOfPaper = 0x09,
                  kWriteFault = 0x0A, kReadFault = 0x0B, kGeneralFailure = 0x0C;
// Answers of the handler in AL.
constexpr uint8_t kIgnore = 0, kRetry = 1, kAbort = 2, kFail = 3;
}  // namespace critical

class Dos {
 public:
  static constexpr int kHandles = 20;

  explicit Dos(Machine& machine);
  ~Dos();

  void Reset();
  void SetDirectory(std::string directory) { directory_ = std::move(directory); }
  const std::string& directory() const { return directory_; }

  // Each file service returns 0 or the DOS error number.
  uint16_t Create(std::string_view name, uint16_t attributes, uint16_t& handle);      // 3Ch
  uint16_t Open(std::string_view name, uint8_t access, uint16_t& handle);             // 3Dh
  uint16_t Close(uint16_t handle);                                                    // 3Eh
  uint16_t Read(uint16_t handle, void* buffer, uint16_t count, uint16_t& done);       // 3Fh
  uint16_t Write(uint16_t handle, const void* data, uint16_t count, uint16_t& done);  // 40h
  uint16_t Delete(std::string_view name);                                             // 41h
  // From the start (method 0) the offset is unsigned, as DOS takes CX:DX.
  uint16_t Seek(uint16_t handle, uint8_t method, int32_t offset, uint32_t& position);  // 42h
  uint16_t GetStamp(uint16_t handle, uint16_t& time, uint16_t& date);                  // 5700h
  uint16_t SetStamp(uint16_t handle, uint16_t time, uint16_t date);                    // 5701h
  uint16_t Exec(std::string_view program);                                             // 4Bh
  [[noreturn]] void Terminate(int code);                                               // 4Ch

  uint16_t ExtendedError() const { return extended_error_; }              // 59h
  uint8_t MajorVersion() const { return 5; }                              // 30h
  void GetTime(int& hours, int& minutes, int& seconds, int& hundredths);  // 2Ch
  void GetDate(int& year, int& month, int& day, int& weekday);            // 2Ah

  // The host path of a DOS name in the current directory. Sets `error` and returns "" when
  // the name cannot be a file there (or, with must_exist, when no such file exists).
  std::string Resolve(std::string_view name, bool must_exist, uint16_t& error) const;

  // Makes the next `times` disk operations (-1: all, until cleared with 0) meet a critical
  // error, after `skip` that still go through; `extended` is what the extended-error call
  // then reports (0: 19 + code).
  void InjectCriticalError(uint8_t code, int times = 1, uint16_t extended = 0, int skip = 0);
  // Makes every operation that would write meet the write-protect critical error, as a
  // folder that cannot be written does.
  void WriteProtect(bool on) { write_protected_ = on; }
  // Lets only `bytes` more be written, as on a disk that fills up (-1: no limit).
  void LimitSpace(long bytes) { space_left_ = bytes; }
  int OpenFiles() const;

  // Takes the current folder for this program alone, until the machine ends; false when
  // another program holds it.
  bool LockFolder();

  // The file `name` is the running program's own and must not outlive it (a plain working
  // copy): RemoveProgramFiles takes it away at the program's end, and the host does so
  // where the program cannot (a crash). A delete of the file through DOS forgets it.
  void RemoveAtEnd(std::string_view name);
  void RemoveProgramFiles();

 private:
  enum class Outcome { Proceed, Retry, Ignore, Fail };
  struct OpenFile {
    int fd = -1;
    bool device = false;  // the standard handles 0 to 4
  };
  Outcome RaiseCritical(uint8_t code, uint16_t extended, bool writing, bool ignore_allowed);
  Outcome Injected(bool writing, bool ignore_allowed);
  // An injected fault of a read or write, put to the critical-error handler until it stops
  // retrying: true, with the call's result, where the call ends there.
  bool EndedByInjectedFault(bool writing, uint16_t& result);
  Outcome FromErrno(int err, bool writing, bool ignore_allowed, uint16_t& error);
  int FreeHandle() const;
  uint16_t OpenPath(std::string_view name, int flags, unsigned mode, uint16_t& handle);
  void AdvanceDate();

  Machine& machine_;
  std::string directory_ = ".";
  OpenFile files_[kHandles];
  uint16_t extended_error_ = 0;
  int inject_times_ = 0;
  int inject_skip_ = 0;
  long space_left_ = -1;
  bool write_protected_ = false;
  int folder_lock_ = -1;
  std::string program_file_;  // the host path of the file RemoveAtEnd named
  uint8_t inject_code_ = 0;
  uint16_t inject_extended_ = 0;
  int year_ = 1990, month_ = 1, day_ = 1;
};

// The DOS error number of a failed POSIX call; 0 for errors that DOS meets as critical errors.
uint16_t DosErrorFromErrno(int err);
// The critical error code DOS would raise for a failed POSIX call, or -1 when none.
int CriticalCodeFromErrno(int err, bool writing);

}  // namespace pc
