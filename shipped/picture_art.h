// The pictures of ELMNT.PCL, drawn here from the element records: the title picture (the
// product name and an atom) and the periodic table (all elements in the usual 18 columns,
// lanthanides and actinides below), in 16 colours or two.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "shipped/canvas.h"
#include "shipped/element_source.h"

Canvas DrawTitlePicture(int height, int colours);

// The atom of the title picture: three orbits turned 60 degrees apart around the nucleus,
// an electron on each; lengths in pixels of the 640-pixel-wide picture.
struct AtomShape {
  double orbit_rx = 115, orbit_ry = 36, orbit_thickness = 2, nucleus_r = 16, electron_r = 6;
  std::vector<int> orbit_turns = {0, 60, 120};
  std::vector<std::pair<double, double>> electrons;  // from the centre
};
struct AtomColours {
  uint8_t orbit, nucleus, electron;
};
AtomShape TitleAtom();
// Draws the atom centred on (cx, cy), its lengths times `scale`, squeezed by `aspect`.
void DrawAtom(Canvas& c, const AtomShape& atom, double cx, double cy, double scale, double aspect,
              const AtomColours& colours);
Canvas DrawPeriodicTable(int height, int colours, const std::vector<ElementRecord>& records);

#include "record/periodic_layout.h"  // TablePosition

// The box of a cell of the periodic table picture `height` lines high: its frame (or, in
// colour, the edge of its fill, one pixel inside) is the box's outermost ring.
struct TableCellBox {
  int x, y, w, h;
};
TableCellBox TableCell(int height, int row, int col);

// The element families as the records name them, with the legend's names for them, in the
// legend's order.
const std::vector<std::pair<std::string, std::string>>& FamilyLabels();

// The colour of an element family in the 16-colour picture.
uint8_t FamilyColour(const std::string& category);

// The palette the pictures are drawn in (the EGA's own sixteen colours).
std::array<uint32_t, 16> PicturePalette(int colours);
