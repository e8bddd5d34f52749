// The terminal key decoder on any byte stream: never a crash, and the keys are the same
// however the stream is cut into reads.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/terminal/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  host::KeyDecoder whole, pieces;
  whole.Feed(bytes, 0);
  whole.Expire(1'000'000);
  // The first byte chooses where the stream is cut.
  const size_t cut = 1 + data[0] % 7;
  for (size_t at = 0; at < bytes.size(); at += cut) pieces.Feed(bytes.substr(at, cut), 0);
  pieces.Expire(1'000'000);
  if (whole.Take() != pieces.Take()) std::abort();
  return 0;
}
