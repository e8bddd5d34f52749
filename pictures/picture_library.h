// Reading a picture library (ELMNT.PCL) through the kit's work buffer: a 122-byte header
// that starts with 70h, then members back to back, each an 84-byte entry and its data.
#pragma once

#include <cstdint>
#include <string>

class LibraryReader {
 public:
  LibraryReader(uint8_t* buffer, size_t size);
  ~LibraryReader();
  LibraryReader(const LibraryReader&) = delete;
  LibraryReader& operator=(const LibraryReader&) = delete;

  int16_t Open(const std::string& library);  // 0, -1 (cannot open) or -12 (not a library)
  // Finds a member and stands at the start of its data: 0, -13 (damaged entry), -14 (not
  // found) or -3 (read error).
  int16_t FindMember(const std::string& member);
  // The next byte of the member's data, or -1 at its end or on a read error. (Inline: only a
  // refill of the buffer calls out.)
  int Next() {
    if (member_left_ == 0 || (pos_ >= avail_ && !Fill())) return -1;
    --member_left_;
    return buffer_[pos_++];
  }
  // Reads `n` bytes of the member's data; false when there are not so many.
  bool Read(uint8_t* out, size_t n);
  bool read_error() const { return read_error_; }
  void Close();

  // A member name as the library stores it: upper case, the name part padded to eight.
  static std::string EntryName(const std::string& member);

 private:
  bool Fill();
  size_t ReadRaw(uint8_t* out, size_t n);  // through the buffer, not bounded by the member
  bool SkipRaw(uint32_t n);

  uint8_t* buffer_;
  size_t size_;
  size_t pos_ = 0, avail_ = 0;
  uint16_t handle_ = 0;
  bool open_ = false;
  bool read_error_ = false;
  uint32_t member_left_ = 0;
};
