// The display adapters the virtual PC can be built with, and how each one answers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

enum class AdapterKind {
  Vga,
  VgaMono,  // VGA driving a monochrome display
  Ega,
  EgaMono,
  Cga,
  Mono,
  Hercules,
  CgaPlusMono,  // a colour adapter beside a monochrome one
  EgaPlusMono,
  VgaPlusMono,
};

struct AdapterTraits {
  bool colour_display;     // the equipment byte names a colour display
  uint32_t colour_memory;  // bytes of text memory at B800h (0: none)
  uint32_t mono_memory;    // bytes of text memory at B000h (0: none)
  bool ega;                // answers the EGA information call (10h, AH = 12h)
  bool ega_mono;           // ... as driving a monochrome display
  bool vga;                // answers the display combination call (10h, AX = 1A00h)
  uint8_t display_code;    // active display code of that call
  uint8_t alternate_code;  // alternate display code
  bool hercules;           // bit 7 of port 3BAh follows the vertical retrace
  bool colour_ports;       // status port 3DAh
  bool mono_ports;         // status port 3BAh
  bool SupportsMode(uint8_t mode) const;
  AdapterKind kind;
};

const AdapterTraits& TraitsOf(AdapterKind kind);

// The setting TESSIVAR_ADAPTER names the adapter; an empty value means VGA.
std::optional<AdapterKind> ParseAdapter(std::string_view name);
std::string AdapterNames();
std::string_view AdapterName(AdapterKind kind);

}  // namespace pc
