// The symbol and name of every element, as the shipped element data has them (made at build
// time from shipped/elements.csv).
#pragma once

namespace record {

// For 1 to 118; "" for any other number.
const char* ElementSymbol(int number);
const char* ElementName(int number);

}  // namespace record
