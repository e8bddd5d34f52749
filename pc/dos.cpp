#include "pc/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "pc/machine.h"

namespace pc {

namespace {

bool ValidName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    if (c == '/' || c == '\\' || c == ':' || c == '\0') return false;
  }
  return true;
}

int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

uint16_t DosErrorFromErrno(int err) {
  switch (err) {
    case ENOENT:
      return doserr::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
      return doserr::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return doserr::kTooManyFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
      return doserr::kAccessDenied;
    case EBADF:
      return doserr::kInvalidHandle;
    case EXDEV:
      return doserr::kNotSameDevice;
    case EEXIST:
      return doserr::kFileExists;
    case EWOULDBLOCK:
      return doserr::kLockViolation;
    default:
      return doserr::kGeneralFailure;
  }
}

int CriticalCodeFromErrno(int err, bool writing) {
  switch (err) {
    case EROFS:
      return critical::kWriteProtect;
    case EIO:
      return writing ? critical::kWriteFault : critical::kReadFault;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return critical::kNotReady;
    default:
      return -1;
  }
}

Dos::Dos(Machine& machine) : machine_(machine) {}

Dos::~Dos() {
  for (OpenFile& f : files_) {
    if (f.fd >= 0) ::close(f.fd);
  }
  if (folder_lock_ >= 0) ::close(folder_lock_);
}

void Dos::RemoveAtEnd(std::string_view name) {
  uint16_t error = 0;
  program_file_ = name.empty() ? "" : Resolve(name, false, error);
  machine_.host().RemoveAtEnd(program_file_);
}

void Dos::RemoveProgramFiles() {
  struct stat st {};
  if (!program_file_.empty() && ::lstat(program_file_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    ::unlink(program_file_.c_str());
  }
  RemoveAtEnd("");
}

bool Dos::LockFolder() {
  if (folder_lock_ >= 0) return true;
  const int fd = ::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;  // nothing to share a folder that cannot be opened
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return errno != EWOULDBLOCK;
  }
  folder_lock_ = fd;
  return true;
}

void Dos::Reset() {
  for (int h = 0; h < kHandles; ++h) {
    if (files_[h].fd >= 0) ::close(files_[h].fd);
    files_[h] = OpenFile{};
    files_[h].device = h < 5;
  }
  const host::WallTime t = machine_.host().StartTime();
  year_ = t.year;
  month_ = t.month;
  day_ = t.day;
  extended_error_ = 0;
}

void Dos::InjectCriticalError(uint8_t code, int times, uint16_t extended, int skip) {
  inject_code_ = code;
  inject_times_ = times;
  inject_skip_ = skip;
  inject_extended_ = extended ? extended : uint16_t(19 + code);
}

int Dos::OpenFiles() const {
  int n = 0;
  for (const OpenFile& f : files_) n += f.fd >= 0;
  return n;
}

int Dos::FreeHandle() const {
  for (int h = 5; h < kHandles; ++h) {
    if (files_[h].fd < 0 && !files_[h].device) return h;
  }
  return -1;
}

Dos::Outcome Dos::RaiseCritical(uint8_t code, uint16_t extended, bool writing,
                                bool ignore_allowed) {
  extended_error_ = extended;
  Regs r;
  r.set_ah(uint8_t((writing ? 0x01 : 0x00) | 0x08 | 0x10 | (ignore_allowed ? 0x20 : 0x00)));
  r.set_al(2);  // drive C:
  r.di = code;
  machine_.Interrupt(0x24, r);
  switch (r.al()) {
    case critical::kIgnore:
      return ignore_allowed ? Outcome::Ignore : Outcome::Fail;
    case critical::kRetry:
      return Outcome::Retry;
    case critical::kAbort:
      Terminate(0x0200 | code);
    default:
      return Outcome::Fail;
  }
}

Dos::Outcome Dos::Injected(bool writing, bool ignore_allowed) {
  if (writing && write_protected_) {
    return RaiseCritical(critical::kWriteProtect, 19, writing, ignore_allowed);
  }
  if (inject_times_ == 0) return Outcome::Proceed;
  if (inject_skip_ > 0) {
    --inject_skip_;
    return Outcome::Proceed;
  }
  if (inject_times_ > 0) --inject_times_;
  return RaiseCritical(inject_code_, inject_extended_, writing, ignore_allowed);
}

Dos::Outcome Dos::FromErrno(int err, bool writing, bool ignore_allowed, uint16_t& error) {
  const int code = CriticalCodeFromErrno(err, writing);
  if (code < 0) {
    error = DosErrorFromErrno(err);
    extended_error_ = error;
    return Outcome::Fail;
  }
  Outcome outcome = RaiseCritical(uint8_t(code), uint16_t(19 + code), writing, ignore_allowed);
  if (outcome == Outcome::Fail) error = doserr::kFailOnInt24;
  return outcome;
}

std::string Dos::Resolve(std::string_view name, bool must_exist, uint16_t& error) const {
  error = 0;
  if (!ValidName(name)) {
    error = name.empty() ? doserr::kFileNotFound : doserr::kPathNotFound;
    return "";
  }
  const std::string wanted(name);
  std::string found;
  if (DIR* dir = ::opendir(directory_.c_str())) {
    while (dirent* entry = ::readdir(dir)) {
      if (::strcasecmp(entry->d_name, wanted.c_str()) != 0) continue;
      if (wanted == entry->d_name) {
        found = entry->d_name;
        break;
      }
      if (found.empty() || found > entry->d_name) found = entry->d_name;
    }
    ::closedir(dir);
  } else {
    error = DosErrorFromErrno(errno) == doserr::kFileNotFound ? doserr::kPathNotFound
                                                              : DosErrorFromErrno(errno);
    return "";
  }
  if (found.empty()) {
    if (must_exist) {
      error = doserr::kFileNotFound;
      return "";
    }
    found = wanted;
  }
  return directory_ + "/" + found;
}

uint16_t Dos::OpenPath(std::string_view name, int flags, unsigned mode, uint16_t& handle) {
  handle = 0xFFFF;
  uint16_t error = 0;
  const bool writing = (flags & O_ACCMODE) != O_RDONLY;
  const bool creating = (flags & O_CREAT) != 0;
  // Only plain files are files here. A folder is denied, as DOS denies a directory's
  // name; anything else (a pipe, a socket, a device) is a name DOS has no file for: not
  // found to open, denied to create over. Such a thing is never opened for good, so that
  // a pipe with no one at its other end cannot hold the program for ever.
  const auto not_a_file = [creating](const struct stat& st) {
    return creating || S_ISDIR(st.st_mode) ? doserr::kAccessDenied : doserr::kFileNotFound;
  };
  for (;;) {
    // A drive that cannot be read fails before any name is looked up on it.
    Outcome outcome = Injected(writing, false);
    if (outcome == Outcome::Retry) continue;
    if (outcome != Outcome::Proceed) return doserr::kFailOnInt24;
    const std::string path = Resolve(name, !creating, error);
    if (path.empty()) return extended_error_ = error;
    const int h = FreeHandle();
    if (h < 0) return extended_error_ = doserr::kTooManyFiles;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      return extended_error_ = not_a_file(st);
    }
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode);
    if (fd < 0) {
      if (errno == EINTR) continue;
      outcome = FromErrno(errno, writing, false, error);
      if (outcome == Outcome::Retry) continue;
      return error;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {  // it changed under our feet
      ::close(fd);
      return extended_error_ = not_a_file(st);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    files_[h].fd = fd;
    handle = uint16_t(h);
    return 0;
  }
}

uint16_t Dos::Create(std::string_view name, uint16_t attributes, uint16_t& handle) {
  const mode_t mode = (attributes & 0x01) ? 0444 : 0666;
  return OpenPath(name, O_RDWR | O_CREAT | O_TRUNC, mode, handle);
}

uint16_t Dos::Open(std::string_view name, uint8_t access, uint16_t& handle) {
  handle = 0xFFFF;
  switch (access & 0x07) {
    case 0:
      return OpenPath(name, O_RDONLY, 0, handle);
    case 1:
      return OpenPath(name, O_WRONLY, 0, handle);
    case 2:
      return OpenPath(name, O_RDWR, 0, handle);
    default:
      return extended_error_ = doserr::kInvalidAccess;
  }
}

uint16_t Dos::Close(uint16_t handle) {
  if (handle >= kHandles) return extended_error_ = doserr::kInvalidHandle;
  OpenFile& f = files_[handle];
  if (f.device) {
    f.device = false;  // DOS lets a program close its standard handles
    return 0;
  }
  if (f.fd < 0) return extended_error_ = doserr::kInvalidHandle;
  ::close(f.fd);
  f.fd = -1;
  return 0;
}

bool Dos::EndedByInjectedFault(bool writing, uint16_t& result) {
  for (;;) {
    const Outcome outcome = Injected(writing, true);
    if (outcome == Outcome::Retry) continue;
    if (outcome == Outcome::Proceed) return false;
    result = outcome == Outcome::Ignore ? 0 : doserr::kFailOnInt24;
    return true;
  }
}

uint16_t Dos::Read(uint16_t handle, void* buffer, uint16_t count, uint16_t& done) {
  done = 0;
  if (handle >= kHandles) return extended_error_ = doserr::kInvalidHandle;
  OpenFile& f = files_[handle];
  if (f.device) return 0;  // the standard devices have nothing to read here
  if (f.fd < 0) return extended_error_ = doserr::kInvalidHandle;
  uint16_t error = 0;
  for (;;) {
    uint16_t ended = 0;
    if (EndedByInjectedFault(false, ended)) return ended;
    const ssize_t n = ::read(f.fd, buffer, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      const Outcome outcome = FromErrno(errno, false, true, error);
      if (outcome == Outcome::Retry) continue;
      return outcome == Outcome::Ignore ? 0 : error;
    }
    done = uint16_t(n);
    return 0;
  }
}

uint16_t Dos::Write(uint16_t handle, const void* data, uint16_t count, uint16_t& done) {
  done = 0;
  if (handle >= kHandles) return extended_error_ = doserr::kInvalidHandle;
  OpenFile& f = files_[handle];
  if (f.device) {
    done = count;  // the standard devices swallow what is written to them
    return 0;
  }
  if (f.fd < 0) return extended_error_ = doserr::kInvalidHandle;
  uint16_t error = 0;
  for (;;) {
    uint16_t ended = 0;
    if (EndedByInjectedFault(true, ended)) return ended;
    if (count == 0) {  // a write of nothing sets the file's end at the pointer
      const off_t at = ::lseek(f.fd, 0, SEEK_CUR);
      if (at < 0 || ::ftruncate(f.fd, at) != 0) return extended_error_ = DosErrorFromErrno(errno);
      return 0;
    }
    size_t total = 0;
    bool retry = false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t allowed = count;
    if (space_left_ >= 0) allowed = std::min<size_t>(count, size_t(space_left_));
    while (total < allowed) {
      const ssize_t n = ::write(f.fd, bytes + total, allowed - total);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == ENOSPC || total > 0)) break;  // DOS reports the bytes it stored
      if (n < 0) {
        const Outcome outcome = FromErrno(errno, true, true, error);
        if (outcome != Outcome::Retry) return outcome == Outcome::Ignore ? 0 : error;
        retry = true;
        break;
      }
      total += size_t(n);
    }
    if (retry) continue;
    if (space_left_ >= 0) space_left_ -= long(total);
    done = uint16_t(total);
    return 0;
  }
}

uint16_t Dos::Delete(std::string_view name) {
  uint16_t error = 0;
  for (;;) {
    Outcome outcome = Injected(true, false);
    if (outcome == Outcome::Retry) continue;
    if (outcome != Outcome::Proceed) return doserr::kFailOnInt24;
    const std::string path = Resolve(name, true, error);
    if (path.empty()) return extended_error_ = error;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      return extended_error_ = doserr::kAccessDenied;
    }
    if (::unlink(path.c_str()) != 0) {
      outcome = FromErrno(errno, true, false, error);
      if (outcome == Outcome::Retry) continue;
      return error;
    }
    if (path == program_file_) RemoveAtEnd("");
    return 0;
  }
}

uint16_t Dos::Seek(uint16_t handle, uint8_t method, int32_t offset, uint32_t& position) {
  position = 0;
  if (handle >= kHandles) return extended_error_ = doserr::kInvalidHandle;
  OpenFile& f = files_[handle];
  if (f.device) return 0;
  if (f.fd < 0) return extended_error_ = doserr::kInvalidHandle;
  if (method > 2) return extended_error_ = doserr::kInvalidFunction;
  const int whence = method == 0 ? SEEK_SET : method == 1 ? SEEK_CUR : SEEK_END;
  const off_t distance = method == 0 ? off_t(uint32_t(offset)) : off_t(offset);
  const off_t at = ::lseek(f.fd, distance, whence);
  if (at < 0) return extended_error_ = doserr::kInvalidFunction;
  position = uint32_t(std::min<off_t>(at, 0xFFFFFFFF));  // no DOS file is larger
  return 0;
}

uint16_t Dos::GetStamp(uint16_t handle, uint16_t& time, uint16_t& date) {
  time = date = 0;
  if (handle >= kHandles || files_[handle].fd < 0) return extended_error_ = doserr::kInvalidHandle;
  struct stat st {};
  if (::fstat(files_[handle].fd, &st) != 0) return extended_error_ = DosErrorFromErrno(errno);
  std::tm tm{};
  const time_t t = st.st_mtime;
  ::localtime_r(&t, &tm);
  int year = tm.tm_year + 1900;
  if (year < 1980) {  // DOS stamps start in 1980
    year = 1980;
    tm.tm_mon = 0;
    tm.tm_mday = 1;
    tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
  } else if (year > 2107) {
    year = 2107;
  }
  time = uint16_t(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
  date = uint16_t((year - 1980) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
  return 0;
}

uint16_t Dos::SetStamp(uint16_t handle, uint16_t time, uint16_t date) {
  if (handle >= kHandles || files_[handle].fd < 0) return extended_error_ = doserr::kInvalidHandle;
  std::tm tm{};
  tm.tm_year = (date >> 9) + 80;
  tm.tm_mon = ((date >> 5) & 0x0F) - 1;
  tm.tm_mday = date & 0x1F;
  tm.tm_hour = time >> 11;
  tm.tm_min = (time >> 5) & 0x3F;
  tm.tm_sec = (time & 0x1F) * 2;
  tm.tm_isdst = -1;
  const time_t t = ::mktime(&tm);
  if (t == time_t(-1)) return extended_error_ = doserr::kInvalidFunction;
  timespec times[2];
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = t;
  times[1].tv_nsec = 0;
  if (::futimens(files_[handle].fd, times) != 0) return extended_error_ = DosErrorFromErrno(errno);
  return 0;
}

uint16_t Dos::Exec(std::string_view program) {
  uint16_t error = 0;
  std::string path = Resolve(program, true, error);
  if (path.empty() && error == doserr::kFileNotFound && program.size() > 4) {
    // A host program stands for a DOS program of the same name: korvane for korvane.exe.
    std::string_view ext = program.substr(program.size() - 4);
    if (::strncasecmp(ext.data(), ".exe", 4) == 0 || ::strncasecmp(ext.data(), ".com", 4) == 0) {
      path = Resolve(program.substr(0, program.size() - 4), true, error);
    }
  }
  if (path.empty()) return extended_error_ = error;
  if (FreeHandle() < 0) return extended_error_ = doserr::kTooManyFiles;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(path.c_str(), X_OK) != 0) {
    return extended_error_ = doserr::kAccessDenied;
  }
  std::string keys;
  std::vector<uint16_t> waiting = machine_.keyboard().Waiting();
  waiting.insert(waiting.end(), machine_.keyboard().Held().begin(),
                 machine_.keyboard().Held().end());
  for (uint16_t word : waiting) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", word);
    keys += hex;
  }
  ::setenv(kTypeAheadSetting, keys.c_str(), 1);
  machine_.Present();  // the screen as the program left it stays for the next one
  // A request to end that came before the hand-over is this program's to answer.
  if (int signal = machine_.host().PendingSignal()) throw SignalEnd{signal};
  const int err = machine_.host().Exec(path);
  ::unsetenv(kTypeAheadSetting);
  if (int signal = machine_.host().PendingSignal()) throw SignalEnd{signal};
  return extended_error_ = DosErrorFromErrno(err);
}

void Dos::Terminate(int code) {
  throw ProgramEnd{code};
}

void Dos::AdvanceDate() {
  if (machine_.Peek(bda::kSegment, bda::kMidnight) == 0) return;
  machine_.Poke(bda::kSegment, bda::kMidnight, 0);
  if (++day_ > DaysInMonth(year_, month_)) {
    day_ = 1;
    if (++month_ > 12) {
      month_ = 1;
      ++year_;
    }
  }
}

void Dos::GetTime(int& hours, int& minutes, int& seconds, int& hundredths) {
  AdvanceDate();
  machine_.timer().TimeOfDay(hours, minutes, seconds, hundredths);
}

void Dos::GetDate(int& year, int& month, int& day, int& weekday) {
  AdvanceDate();
  year = year_;
  month = month_;
  day = day_;
  // Zeller-style day of the week, 0 = Sunday.
  int y = year_, m = month_;
  if (m < 3) {
    m += 12;
    --y;
  }
  weekday = (day_ + 13 * (m + 1) / 5 + y + y / 4 - y / 100 + y / 400 + 6) % 7;
}

}  // namespace pc
