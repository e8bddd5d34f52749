// Text from outside (a file's field, a file name, a setting) as it may be shown on a terminal.
#pragma once

#include <string>

namespace record {

// `text` with its control characters (C0, DEL and C1) written as \xNN, and cut after 120
// bytes with how long it was.
std::string Printable(const std::string& text);

}  // namespace record
