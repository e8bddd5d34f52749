#include "pc/adapter.h"

#include <array>

namespace pc {

namespace {

struct Named {
  std::string_view name;
  AdapterTraits traits;
};

// Display codes of the combination call: 1 MDA, 7 VGA with monochrome, 8 VGA with colour.
const std::array<Named, 10> kAdapters = {{
    {"vga", {true, 0x8000, 0, true, false, true, 8, 0, false, true, false, AdapterKind::Vga}},
    {"vga-mono",
     {false, 0, 0x8000, true, true, true, 7, 0, false, false, true, AdapterKind::VgaMono}},
    {"ega", {true, 0x8000, 0, true, false, false, 0, 0, false, true, false, AdapterKind::Ega}},
    {"ega-mono",
     {false, 0, 0x8000, true, true, false, 0, 0, false, false, true, AdapterKind::EgaMono}},
    {"cga", {true, 0x4000, 0, false, false, false, 0, 0, false, true, false, AdapterKind::Cga}},
    {"mono", {false, 0, 0x1000, false, false, false, 0, 0, false, false, true, AdapterKind::Mono}},
    {"hercules",
     {false, 0, 0x10000, false, false, false, 0, 0, true, false, true, AdapterKind::Hercules}},
    {"cga+mono",
     {true, 0x4000, 0x1000, false, false, false, 0, 0, false, true, true,
      AdapterKind::CgaPlusMono}},
    {"ega+mono",
     {true, 0x8000, 0x1000, true, false, false, 0, 0, false, true, true, AdapterKind::EgaPlusMono}},
    {"vga+mono",
     {true, 0x8000, 0x1000, true, false, true, 8, 1, false, true, true, AdapterKind::VgaPlusMono}},
}};

}  // namespace

bool AdapterTraits::SupportsMode(uint8_t mode) const {
  if (!colour_display) {
    // Monochrome displays: text mode 7, and on EGA/VGA the 640 x 350 monochrome graphics.
    return mode == 7 || (ega && mode == 0x0F);
  }
  if (mode <= 6) return true;
  if (!ega) return false;
  if (mode >= 0x0D && mode <= 0x10) return true;
  return vga && mode >= 0x11 && mode <= 0x13;
}

const AdapterTraits& TraitsOf(AdapterKind kind) {
  for (const Named& named : kAdapters) {
    if (named.traits.kind == kind) return named.traits;
  }
  return kAdapters[0].traits;
}

std::optional<AdapterKind> ParseAdapter(std::string_view name) {
  if (name.empty()) return AdapterKind::Vga;
  for (const Named& named : kAdapters) {
    if (named.name == name) return named.traits.kind;
  }
  return std::nullopt;
}

std::string AdapterNames() {
  std::string names;
  for (const Named& named : kAdapters) {
    if (!names.empty()) names += ", ";
    names += named.name;
  }
  return names;
}

std::string_view AdapterName(AdapterKind kind) {
  for (const Named& named : kAdapters) {
    if (named.traits.kind == kind) return named.name;
  }
  return "vga";
}

}  // namespace pc
