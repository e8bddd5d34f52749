// Reading a font file, gzipped or not (zlib reads both).
#include <zlib.h>

#include "host/psf_font.h"

namespace host {

namespace {

bool ReadGzip(const std::string& path, std::string& data) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  char buffer[8192];
  int n;
  while ((n = gzread(file, buffer, sizeof buffer)) > 0) data.append(buffer, size_t(n));
  gzclose(file);
  return n == 0 && !data.empty();
}

}  // namespace

bool PsfFont::Load(const std::string& path, std::string& error) {
  std::string data;
  if (!ReadGzip(path, data)) {
    error = "cannot read the font " + path;
    return false;
  }
  return Parse(data, path, error);
}

}  // namespace host
