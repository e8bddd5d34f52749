// The symbol and name of every element, as the shipped element data has them (made at build
// time from shipped/elements.csv).
#pragma once

#include <string>

namespace record {

// For 1 to 118; "" for any other number.
const char* ElementSymbol(int number);
const char* ElementName(int number);
// `name` is `recorded`, in either of the spellings IUPAC accepts (Aluminium and Aluminum,
// Caesium and Cesium, Sulfur and Sulphur), whichever is recorded; letters as they stand.
bool SameElementName(const std::string& name, const std::string& recorded);

}  // namespace record
