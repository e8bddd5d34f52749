#include "shipped/picture_art.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "pc/vga_palette.h"

namespace {

constexpr uint8_t kBlack = 0, kBlue = 1, kWhite = 15, kYellow = 14, kLightRed = 12;
constexpr uint8_t kLightCyan = 11;

struct Layout {
  int left, top, cell_w, cell_h, gap, title_y, title_scale, symbol_scale;
};

// Either layout must fit nine rows and the gap: 34 + 9 * 30 + 8 = 312 of 350 lines, or 14 + 9 * 19
// + 5 = 190 of 200. Eighteen columns of 35 from 5 end at 635 of 640.
Layout LayoutFor(int height) {
  if (height >= 350) return Layout{5, 34, 35, 30, 8, 8, 2, 2};
  return Layout{5, 14, 35, 19, 5, 3, 1, 1};
}

// Decides between white and black text on a fill: 0, 1, 4, 5 and 6 count as dark.
bool DarkColour(uint8_t colour) {
  return colour < 7 && colour != 2 && colour != 3;
}

void CentredText(Canvas& c, int y, const std::string& text, int scale, uint8_t colour) {
  c.Text((c.width - Canvas::TextWidth(text, scale)) / 2, y, text, scale, colour);
}

}  // namespace

const std::vector<std::pair<std::string, std::string>>& FamilyLabels() {
  // Built on the first call and kept, so the returned reference stays valid. The order matters:
  // the first five entries make the legend's left column.
  static const std::vector<std::pair<std::string, std::string>> families = {
      {"Alkali metal", "Alkali metals"},
      {"Alkaline earth metal", "Alkaline earths"},
      {"Transition metal", "Transition metals"},
      {"Post-transition metal", "Other metals"},
      {"Metalloid", "Metalloids"},
      {"Nonmetal", "Nonmetals"},
      {"Halogen", "Halogens"},
      {"Noble gas", "Noble gases"},
      {"Lanthanide", "Lanthanides"},
      {"Actinide", "Actinides"}};
  return families;
}

uint8_t FamilyColour(const std::string& category) {
  static const std::map<std::string, uint8_t> colours = {
      {"Alkali metal", 12},    {"Alkaline earth metal", 6},
      {"Transition metal", 9}, {"Post-transition metal", 7},
      {"Metalloid", 3},        {"Nonmetal", 10},
      {"Halogen", 14},         {"Noble gas", 13},
      {"Lanthanide", 11},      {"Actinide", 5}};
  auto it = colours.find(category);
  // An unlisted category gets 8, which no family above uses, so it shows up as different instead
  // of failing.
  return it == colours.end() ? 8 : it->second;
}

TableCellBox TableCell(int height, int row, int col) {
  const Layout l = LayoutFor(height);
  // The gap sets the two lower rows apart. At 350 lines, row 7, column 3 starts at x = 5 + 105 =
  // 110 and y = 34 + 210 + 8 = 252.
  return {l.left + col * l.cell_w, l.top + row * l.cell_h + (row >= 7 ? l.gap : 0), l.cell_w,
          l.cell_h};
}

std::array<uint32_t, 16> PicturePalette(int colours) {
  std::array<uint32_t, 16> palette{};
  // Entry 0 and the unused entries stay black from the initialisation.
  if (colours == 2) {
    palette[1] = 0xFFFFFF;
  } else {
    for (int i = 0; i < 16; ++i) palette[size_t(i)] = pc::kVgaPalette[i];
  }
  return palette;
}

Canvas DrawPeriodicTable(int height, int colours, const std::vector<ElementRecord>& records) {
  Canvas c(640, height);
  const bool colour = colours == 16;
  const Layout l = LayoutFor(height);
  const uint8_t ink = colour ? kWhite : 1;
  if (colour) c.FillRect(0, 0, c.width, c.height, kBlue);
  CentredText(c, l.title_y, "Periodic Table of the Elements", l.title_scale, ink);
  for (const ElementRecord& r : records) {
    int row = 0, col = 0;
    // A number without a place in the table is left out; the rest is still drawn.
    if (!TablePosition(r.number, row, col)) continue;
    const TableCellBox box = TableCell(height, row, col);
    const int x = box.x, y = box.y;
    uint8_t text = ink;
    if (colour) {
      const uint8_t fill = FamilyColour(r.category);
      // Filling one pixel inside the box leaves two pixels of blue between neighbouring cells.
      c.FillRect(x + 1, y + 1, box.w - 2, box.h - 2, fill);
      text = DarkColour(fill) ? kWhite : kBlack;
    } else {
      c.Frame(x, y, box.w, box.h, 1);
    }
    const std::string number = std::to_string(r.number);
    c.Text(x + 3, y + 2, number, 1, text);
    const int symbol_y = y + (height >= 350 ? 13 : 10);
    c.Text(x + (box.w - Canvas::TextWidth(r.symbol, l.symbol_scale)) / 2, symbol_y, r.symbol,
           l.symbol_scale, text);
  }
  // Where the lanthanides and actinides belong in the table, labelled set close to fit.
  for (const auto& [row, label] : {std::pair<int, const char*>{5, "57-71"}, {6, "89-103"}}) {
    // Rows and columns count from 0, so these are the sixth and seventh periods in group 3.
    const TableCellBox box = TableCell(height, row, 2);
    if (colour)
      c.FillRect(box.x + 1, box.y + 1, box.w - 2, box.h - 2,
                 FamilyColour(row == 5 ? "Lanthanide" : "Actinide"));
    else
      c.Frame(box.x, box.y, box.w, box.h, 1);
    // This call supplies the width by which the next one centres the label.
    const int width = c.TightText(0, 0, label, 0, false);
    c.TightText(box.x + (box.w - width) / 2, box.y + (box.h - 7) / 2, label,
                colour ? (row == 5 ? kBlack : kWhite) : ink);
  }
  // In the colour picture the families are named in the free space above the middle.
  if (colour) {
    int i = 0;
    for (const auto& [category, label] : FamilyLabels()) {
      // i / 5 picks the column and i % 5 the line: entry 7, Noble gases, goes to x = 253, y = 72
      // at 350 lines. The fifth swatch ends at 116, clear of the transition metals, which start at
      // 124.
      const int x = TableCell(height, 0, 2).x + 8 + (i / 5) * 170, y = l.top + 4 + (i % 5) * 17;
      c.FillRect(x, y, 12, 10, FamilyColour(category));
      c.Text(x + 18, y + 2, label, 1, kWhite);
      ++i;
    }
  } else {
    const int x = TableCell(height, 0, 2).x + 8;
    c.Text(x, l.top + 6, "Atomic number above,", 1, ink);
    c.Text(x, l.top + 16, "symbol below.", 1, ink);
  }
  return c;
}

AtomShape TitleAtom() {
  AtomShape atom;
  const double kPi = 3.14159265358979;
  for (int turn = 0; turn < 180; turn += 60) {
    const double t = turn * kPi / 180.0, at = 0.9 + turn / 60.0;
    // Takes the point at angle at on the flat ellipse and turns it by t. The angles 0.9, 1.9 and
    // 2.9 radians put each electron at a different place on its orbit. The 115, the 36 and the
    // 60-degree steps repeat the defaults of AtomShape and must change with them.
    atom.electrons.push_back({115 * std::cos(at) * std::cos(t) - 36 * std::sin(at) * std::sin(t),
                              115 * std::cos(at) * std::sin(t) + 36 * std::sin(at) * std::cos(t)});
  }
  return atom;
}

void DrawAtom(Canvas& c, const AtomShape& atom, double cx, double cy, double scale, double aspect,
              const AtomColours& colours) {
  const int rx = int(std::lround(atom.orbit_rx * scale)),
            ry = int(std::lround(atom.orbit_ry * scale));
  // At least one pass, so that a small scale can't make the orbits vanish.
  const int thickness = std::max(1, int(std::lround(atom.orbit_thickness * scale)));
  for (int turn : atom.orbit_turns) {
    for (int k = 0; k < thickness; ++k) {
      // Each pass is one pixel larger, so the line thickens outwards: thickness 2 draws radii 115
      // and 116.
      c.Ellipse(int(std::lround(cx)), int(std::lround(cy)), rx + k, ry + k, turn, aspect,
                colours.orbit);
    }
  }
  // The nucleus and then the electrons follow the orbits so as to cover the lines.
  c.FillCircle(int(std::lround(cx)), int(std::lround(cy)), int(std::lround(atom.nucleus_r * scale)),
               aspect, colours.nucleus);
  for (const auto& [x, y] : atom.electrons) {
    // Offsets are cut to whole units before scaling: 71.5 becomes 71. y is squeezed here as well,
    // since the aspect given to FillCircle doesn't move the centre.
    c.FillCircle(int(std::lround(cx + int(x) * scale)),
                 int(std::lround(cy + int(y * aspect) * scale)),
                 int(std::lround(atom.electron_r * scale)), aspect, colours.electron);
  }
}

Canvas DrawTitlePicture(int height, int colours) {
  Canvas c(640, height);
  const bool colour = colours == 16;
  const double aspect = height / 350.0;
  const int cy = int(132 * aspect);
  const AtomColours atom_colours =
      colour ? AtomColours{kLightCyan, kLightRed, kYellow} : AtomColours{1, 1, 1};
  DrawAtom(c, TitleAtom(), 320, cy, 1.0, aspect, atom_colours);
  // Letter sizes go in whole steps, so they are chosen by height, while the text's position
  // follows aspect.
  const int scale = height >= 350 ? 6 : 4;
  CentredText(c, int(256 * aspect), "Tessivar", scale, colour ? kYellow : 1);
  CentredText(c, int(318 * aspect), "A study aid for the chemical elements", height >= 350 ? 2 : 1,
              colour ? kWhite : 1);
  return c;
}
