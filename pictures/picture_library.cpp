#include "pictures/picture_library.h"

#include <algorithm>
#include <cstring>

#include "pc/machine.h"
#include "pictures/pcx_kit.h"

namespace {

constexpr uint8_t kLibraryMarker = 0x70;
constexpr uint8_t kMemberMarker = 0x01;
constexpr uint32_t kLibraryHeader = 122;
constexpr size_t kEntry = 84;
constexpr size_t kNameField = 12;

}  // namespace

LibraryReader::LibraryReader(uint8_t* buffer, size_t size) : buffer_(buffer), size_(size) {}

LibraryReader::~LibraryReader() {
  Close();
}

std::string LibraryReader::EntryName(const std::string& member) {
  std::string upper = member;
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  const size_t dot = upper.find('.');
  std::string name = upper.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : upper.substr(dot + 1);
  if (name.size() < 8) name.resize(8, ' ');
  std::string entry = name + "." + ext;
  if (entry.size() < kNameField) entry.resize(kNameField, ' ');
  return entry;
}

int16_t LibraryReader::Open(const std::string& library) {
  if (pc::Pc().dos().Open(library, 0, handle_) != 0) return kit::kCannotOpen;
  open_ = true;
  uint8_t header[kLibraryHeader];
  if (ReadRaw(header, 1) != 1 || header[0] != kLibraryMarker) return kit::kNotLibrary;
  if (ReadRaw(header + 1, kLibraryHeader - 1) != kLibraryHeader - 1) return kit::kNotLibrary;
  return 0;
}

int16_t LibraryReader::FindMember(const std::string& member) {
  const std::string wanted = EntryName(member);
  for (;;) {
    uint8_t entry[kEntry];
    const size_t got = ReadRaw(entry, kEntry);
    if (read_error_) return kit::kReadError;
    if (got < kEntry) return kit::kMemberNotFound;
    if (entry[0] != kMemberMarker || entry[1 + 8] != '.') return kit::kDamagedEntry;
    uint32_t length = 0;
    std::memcpy(&length, entry + 14, 4);  // little-endian, as the machine is
    if (std::memcmp(entry + 1, wanted.data(), kNameField) == 0) {
      member_left_ = length;
      return 0;
    }
    if (!SkipRaw(length)) return read_error_ ? kit::kReadError : kit::kMemberNotFound;
  }
}

bool LibraryReader::Fill() {
  if (pos_ < avail_) return true;
  if (!open_ || read_error_) return false;
  uint16_t done = 0;
  const auto ask = uint16_t(std::min<size_t>(size_, 0xFFF0));
  if (pc::Pc().dos().Read(handle_, buffer_, ask, done) != 0) {
    read_error_ = true;
    return false;
  }
  pos_ = 0;
  avail_ = done;
  return avail_ > 0;
}

size_t LibraryReader::ReadRaw(uint8_t* out, size_t n) {
  size_t got = 0;
  while (got < n && Fill()) {
    const size_t take = std::min(n - got, avail_ - pos_);
    std::memcpy(out + got, buffer_ + pos_, take);
    pos_ += take;
    got += take;
  }
  return got;
}

bool LibraryReader::SkipRaw(uint32_t n) {
  const size_t buffered = avail_ - pos_;
  if (n <= buffered) {
    pos_ += n;
    return true;
  }
  uint32_t here = 0, end = 0, back = 0;
  pc::Dos& dos = pc::Pc().dos();
  if (dos.Seek(handle_, 1, 0, here) != 0 || dos.Seek(handle_, 2, 0, end) != 0) {
    read_error_ = true;
    return false;
  }
  const uint64_t target = uint64_t(here) + (n - buffered);
  pos_ = avail_ = 0;
  if (target > end) return false;  // past the end: no more members
  return dos.Seek(handle_, 0, int32_t(target), back) == 0;
}

bool LibraryReader::Read(uint8_t* out, size_t n) {
  if (n > member_left_) return false;
  const size_t got = ReadRaw(out, n);
  member_left_ -= uint32_t(got);
  return got == n;
}

void LibraryReader::Close() {
  if (open_) pc::Pc().dos().Close(handle_);
  open_ = false;
}
