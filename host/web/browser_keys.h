// Keys pressed in a web page (a KeyboardEvent's key and code names) as BIOS keyboard words,
// the same words the terminal's and the window's keys give.
#pragma once

#include <cstdint>
#include <string_view>

namespace host {

struct BrowserKey {
  std::string_view key;   // KeyboardEvent.key: "Enter", "F10", "ArrowUp", "a", "Ä", ...
  std::string_view code;  // KeyboardEvent.code: the key's place, "KeyA", "Digit1", ...
  bool shift = false, ctrl = false, alt = false, meta = false;
};

// The key's word; 0 for a key the PC has no word for, which the page leaves to the browser
// (the system key held, a lone modifier, a dead key, a character outside code page 437).
uint16_t WordForBrowserKey(const BrowserKey& key);

}  // namespace host
