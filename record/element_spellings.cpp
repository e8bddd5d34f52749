#include <string>

#include "record/element_names.h"

namespace record {

bool SameElementName(const std::string& name, const std::string& recorded) {
  if (name == recorded) return true;
  static const char* const kSpellings[][2] = {
      {"Aluminium", "Aluminum"}, {"Caesium", "Cesium"}, {"Sulfur", "Sulphur"}};
  for (const auto& pair : kSpellings) {
    if ((name == pair[0] && recorded == pair[1]) || (name == pair[1] && recorded == pair[0])) {
      return true;
    }
  }
  return false;
}

}  // namespace record
