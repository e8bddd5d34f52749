// Reading a font file, gzipped or not (zlib reads both).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "host/psf_font.h"

namespace host {

namespace {

// A regular file only: a FIFO or a device would hold the open, or the read, for ever.
int OpenRegularFile(const std::string& path, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat st {};
  if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return fd;
  error = fd < 0 ? "cannot read the font " + path : "the font " + path + " is not a regular file";
  if (fd >= 0) ::close(fd);
  return -1;
}

// At most `limit` bytes, unpacked; false past that, as no font of ours is so large.
bool ReadGzip(int fd, size_t limit, std::string& data) {
  gzFile file = gzdopen(fd, "rb");
  if (file == nullptr) {
    ::close(fd);
    return false;
  }
  char buffer[8192];
  int n;
  while ((n = gzread(file, buffer, sizeof buffer)) > 0 && data.size() <= limit) {
    data.append(buffer, size_t(n));
  }
  gzclose(file);
  return n <= 0 && data.size() <= limit;
}

}  // namespace

bool PsfFont::Load(const std::string& path, std::string& error) {
  const int fd = OpenRegularFile(path, error);
  if (fd < 0) return false;
  std::string data;
  if (!ReadGzip(fd, kMaxFileBytes, data)) {
    error = data.size() > kMaxFileBytes
                ? "the font " + path + " is larger than a PSF font can be (" +
                      std::to_string(kMaxFileBytes / 1024) + " KiB)"
                : "cannot read the font " + path;
    return false;
  }
  if (data.empty()) {
    error = "cannot read the font " + path;
    return false;
  }
  return Parse(data, path, error);
}

}  // namespace host
