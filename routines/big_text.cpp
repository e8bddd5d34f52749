/*
 * Turns a readable table of glyph art, once on first use, into fixed 26-byte records in code page
 * 437, and copies those records cell by cell to the text screen. BigFontGlyph finds a character's
 * record by its index. BigText finds out the adapter anew for each call, then walks the text with
 * a cursor of its own, wrapping near the right edge. TextAttribute packs two colours into the
 * attribute byte that BigText writes, so TitleBanner calls it first.
 */
#include "routines/big_text.h"

#include <array>
#include <string>

#include "pc/cp437.h"
#include "pc/machine.h"

namespace {

// A glyph as it is drawn: its width and five rows of that many characters (the blank that
// separates it from the next glyph is added).
struct GlyphArt {
  char c;
  // Counts the art's columns without the separating blank. It runs from 0 for '&' to 4, so art and
  // blank together fit the five columns stored for a row.
  int width;
  // UTF-8 text, in which a line-drawing character takes several bytes. Only after conversion to
  // code page 437 is there one byte per column, so the byte length of a row is not its width.
  const char* rows[5];
};

// Capitals and digits stand on rows 1 to 4; small letters on rows 2 to 4, with ascenders on
// row 1 and descenders on row 5.
const GlyphArt kArt[] = {
    {' ', 2, {"  ", "  ", "  ", "  ", "  "}},
    {'!', 1, {"╥", "║", "╨", "▀", " "}},
    {'"', 2, {"╜╜", "  ", "  ", "  ", "  "}},
    {'#', 3, {"╬═╬", "║ ║", "╬═╬", "╨ ╨", "   "}},
    {'$', 3, {"╔╬╗", "╚╬╗", "╗╬║", "╚╬╝", "   "}},
    {'%', 3, {"° ╔", " ╔╝", "╔╝ ", "╝ °", "   "}},
    {'&', 0, {"", "", "", "", ""}},
    {'\'', 1, {"╜", " ", " ", " ", " "}},
    {'(', 1, {"╔", "║", "║", "╚", " "}},
    {')', 1, {"╗", "║", "║", "╝", " "}},
    {'*', 4, {"\\║/ ", "═*══", "/║\\ ", "    ", "    "}},
    {'+', 3, {"   ", " ╥ ", "═╬═", " ╨ ", "   "}},
    {',', 1, {" ", " ", " ", "▄", "╜"}},
    {'-', 2, {"  ", "══", "  ", "  ", "  "}},
    {'.', 1, {" ", " ", " ", "▄", " "}},
    {'/', 4, {"   /", "  / ", " /  ", "/   ", "    "}},
    {'0', 3, {"╔═╗", "║/║", "║ ║", "╚═╝", "   "}},
    {'1', 2, {"═╗", " ║", " ║", "═╩", "  "}},
    {'2', 3, {"╔═╗", "╔═╝", "║  ", "╚══", "   "}},
    {'3', 3, {"══╗", " ═╣", "  ║", "══╝", "   "}},
    {'4', 3, {"╦ ╦", "╚═╣", "  ║", "  ╩", "   "}},
    {'5', 3, {"╔══", "╚═╗", "  ║", "══╝", "   "}},
    {'6', 3, {"╔══", "╠═╗", "║ ║", "╚═╝", "   "}},
    {'7', 3, {"══╗", "  ║", "  ║", "  ╩", "   "}},
    {'8', 3, {"╔═╗", "╠═╣", "║ ║", "╚═╝", "   "}},
    {'9', 3, {"╔═╗", "╚═╣", "  ║", "══╝", "   "}},
    {':', 1, {" ", "▀", " ", "▀", " "}},
    {';', 1, {" ", "▀", " ", "▄", "╜"}},
    {'<', 2, {"  ", " <", "< ", " <", "  "}},
    {'=', 3, {"   ", "═══", "═══", "   ", "   "}},
    {'>', 2, {"  ", "> ", " >", "> ", "  "}},
    {'?', 3, {"╔═╗", " ╔╝", " ╨ ", " ▀ ", "   "}},
    {'@', 3, {"╔═╗", "║╔╣", "║╚╝", "╚══", "   "}},
    {'A', 3, {"╔═╗", "╠═╣", "║ ║", "╩ ╩", "   "}},
    {'B', 3, {"╦═╗", "╠═╣", "║ ║", "╩═╝", "   "}},
    {'C', 3, {"╔═╗", "║  ", "║  ", "╚═╝", "   "}},
    {'D', 3, {"╦═╗", "║ ║", "║ ║", "╩═╝", "   "}},
    {'E', 3, {"╔══", "╠═ ", "║  ", "╚══", "   "}},
    {'F', 3, {"╔══", "╠═ ", "║  ", "╩  ", "   "}},
    {'G', 3, {"╔══", "║  ", "║ ╗", "╚═╝", "   "}},
    {'H', 3, {"╦ ╦", "╠═╣", "║ ║", "╩ ╩", "   "}},
    {'I', 1, {"╦", "║", "║", "╩", " "}},
    {'J', 3, {"  ╦", "  ║", "╗ ║", "╚═╝", "   "}},
    {'K', 3, {"╦ ╔", "╠═╝", "╠═╗", "╩ ╩", "   "}},
    {'L', 3, {"╦  ", "║  ", "║  ", "╚══", "   "}},
    {'M', 4, {"╔╦╦╗", "║╚╝║", "║  ║", "╩  ╩", "    "}},
    {'N', 3, {"╔╗╦", "║║║", "║╚╣", "╩ ╩", "   "}},
    {'O', 3, {"╔═╗", "║ ║", "║ ║", "╚═╝", "   "}},
    {'P', 3, {"╔═╗", "╠═╝", "║  ", "╩  ", "   "}},
    {'Q', 3, {"╔═╗", "║ ║", "║ ║", "╚═╬", "   "}},
    {'R', 3, {"╔═╗", "╠╦╝", "║╚╗", "╩ ╩", "   "}},
    {'S', 3, {"╔═╗", "╚═╗", "╗ ║", "╚═╝", "   "}},
    {'T', 3, {"═╦═", " ║ ", " ║ ", " ╩ ", "   "}},
    {'U', 3, {"╦ ╦", "║ ║", "║ ║", "╚═╝", "   "}},
    {'V', 4, {"╦  ╦", "║  ║", "╚╗╔╝", " ╚╝ ", "    "}},
    {'W', 4, {"╦  ╦", "║  ║", "║╔╗║", "╚╝╚╝", "    "}},
    {'X', 3, {"╗ ╔", "╚╦╝", "╔╩╗", "╝ ╚", "   "}},
    {'Y', 3, {"╗ ╔", "╚╦╝", " ║ ", " ╩ ", "   "}},
    {'Z', 3, {"══╗", "╔═╝", "║  ", "╚══", "   "}},
    {'a', 3, {"   ", "╒═╗", "╔═╣", "╚═╩", "   "}},
    {'b', 3, {"╦  ", "╠═╗", "║ ║", "╩═╝", "   "}},
    {'c', 3, {"   ", "╔═╕", "║  ", "╚═╛", "   "}},
    {'d', 3, {"  ╦", "╔═╣", "║ ║", "╚═╩", "   "}},
    {'e', 3, {"   ", "╔═╗", "╠═╝", "╚═╛", "   "}},
    {'f', 3, {"╔═╕", "╠═ ", "║  ", "╩  ", "   "}},
    {'g', 3, {"   ", "╔═╗", "║ ║", "╚═╣", "╘═╝"}},
    {'h', 3, {"╦  ", "╠═╗", "║ ║", "╩ ╩", "   "}},
    {'i', 1, {"°", "╦", "║", "╩", " "}},
    {'j', 2, {" °", " ╦", " ║", " ║", "╘╝"}},
    {'k', 3, {"╦  ", "║╔╛", "╠╩╗", "╩ ╩", "   "}},
    {'l', 1, {"╦", "║", "║", "╩", " "}},
    {'m', 3, {"   ", "╔╦╗", "║║║", "╩╩╩", "   "}},
    {'n', 3, {"   ", "╔═╗", "║ ║", "╩ ╩", "   "}},
    {'o', 3, {"   ", "╔═╗", "║ ║", "╚═╝", "   "}},
    {'p', 3, {"   ", "╔═╗", "║ ║", "╠═╝", "╩  "}},
    {'q', 3, {"   ", "╔═╗", "║ ║", "╚═╣", "  ╩"}},
    {'r', 3, {"   ", "╔═╕", "║  ", "╩  ", "   "}},
    {'s', 3, {"   ", "╔═╕", "╚═╗", "╘═╝", "   "}},
    {'t', 3, {"╓  ", "╠═ ", "║  ", "╚═╛", "   "}},
    {'u', 3, {"   ", "╦ ╦", "║ ║", "╚═╩", "   "}},
    {'v', 3, {"   ", "╖ ╓", "║ ║", "╚╦╝", "   "}},
    {'w', 3, {"   ", "╦ ╦", "║║║", "╚╩╝", "   "}},
    {'x', 3, {"   ", "╗ ╔", " ╬ ", "╝ ╚", "   "}},
    {'y', 3, {"   ", "╦ ╦", "║ ║", "╚═╣", "╘═╝"}},
    {'z', 3, {"   ", "══╗", "╔═╝", "╚══", "   "}},
};

// The first range gives 59 glyphs and the small letters 26 more, which is why small letters start
// at index 59 wherever an index is worked out.
constexpr int kGlyphs = 85;  // 20h to 5Ah, then 61h to 7Ah
// Five rows of five codes fill bytes 0 to 24, and byte 25 holds the width.
constexpr int kGlyphBytes = 26;

// BigFont: the 85 glyphs in their stored form, 26 bytes each.
const std::array<uint8_t, kGlyphs * kGlyphBytes>& BigFont() {
  // Built on the first call and kept until the program ends, so the pointers BigFontGlyph hands
  // out stay valid.
  static const std::array<uint8_t, kGlyphs* kGlyphBytes> font = [] {
    std::array<uint8_t, kGlyphs * kGlyphBytes> bytes{};
    // Most rows fill only part of their five columns. BigText reads one column past the width and
    // must find a space there.
    bytes.fill(0x20);
    for (const GlyphArt& art : kArt) {
      // The place comes from the character, not from the order of kArt: 'A' (41h) goes to 33 and
      // 'b' to 60.
      const int index = art.c >= 'a' ? 59 + (art.c - 'a') : art.c - 0x20;
      uint8_t* glyph = &bytes[size_t(index * kGlyphBytes)];
      for (int r = 0; r < 5; ++r) {
        std::string row;
        pc::Cp437FromUtf8(art.rows[r], row);
        for (size_t i = 0; i < row.size() && i < 5; ++i) glyph[r * 5 + int(i)] = uint8_t(row[i]);
      }
      glyph[25] = uint8_t(art.width);
    }
    return bytes;
  }();
  return font;
}

// Where BigText writes: the text segment, and the status port when writes must wait for the
// retrace (a colour adapter without EGA), else 0. Found at each call, from the machine the
// program runs on (a static would keep the first machine's answer for every later one).
struct Screen {
  uint16_t segment;
  uint16_t status_port;
};

Screen TextScreen() {
  pc::Machine& m = pc::Pc();
  // Equipment bits 4 and 5 both set mean a monochrome adapter.
  const bool mono = (m.Peek(pc::bda::kSegment, pc::bda::kEquipment) & 0x30) == 0x30;
  pc::Regs r;
  // Asks the video BIOS for EGA information. A BIOS that knows the call puts the memory size in
  // BL; one that does not leaves the 10h there.
  r.set_ah(0x12);
  r.set_bl(0x10);
  m.Interrupt(0x10, r);
  const bool ega = r.bl() != 0x10;
  // The status register lies 6 above the CRT controller's index port: 3DAh for a colour adapter at
  // 3D4h.
  const uint16_t port = uint16_t(m.PeekWord(pc::bda::kSegment, pc::bda::kCrtPort) + 6);
  return Screen{uint16_t(mono ? 0xB000 : 0xB800), uint16_t(!mono && !ega ? port : 0)};
}

void WriteWord(const Screen& screen, uint32_t offset, uint8_t ch, uint8_t attr) {
  pc::Machine& m = pc::Pc();
  if (screen.status_port) {
    // Lets a retrace already under way run out, so that the write starts at the beginning of a
    // fresh one and not in its last moments.
    while (m.In(screen.status_port) & 1) {
    }
    // Keeps an interrupt handler from using up the short interval between seeing the retrace and
    // writing the two bytes.
    m.DisableInterrupts();
    while (!(m.In(screen.status_port) & 1)) {
    }
  }
  m.Poke(screen.segment, uint16_t(offset), ch);
  m.Poke(screen.segment, uint16_t(offset + 1), attr);
  if (screen.status_port) m.EnableInterrupts();
}

}  // namespace

// Codes outside the two ranges, such as '[' (5Bh), leave the index at -1 and give nullptr. 'a' has
// index 59, so its record starts at byte 1534.
const uint8_t* BigFontGlyph(uint8_t c) {
  int index = -1;
  if (c >= 0x20 && c <= 0x5A) index = c - 0x20;
  if (c >= 0x61 && c <= 0x7A) index = 59 + (c - 0x61);
  return index < 0 ? nullptr : &BigFont()[size_t(index * kGlyphBytes)];
}

void BigText(int16_t& page, int16_t& row, int16_t& col, int16_t& attribute,
             const std::string& text) {
  // The length counts modulo 256: a text of 300 characters draws its first 44, and one of 256
  // draws nothing.
  const size_t length = text.size() % 256;
  const Screen screen = TextScreen();
  // Row and column count from 1. The cursor moves in these locals, so after a wrap the caller's
  // row still holds the starting row.
  int y = row, x = col;
  for (size_t n = 0; n < length; ++n) {
    const uint8_t* glyph = BigFontGlyph(static_cast<uint8_t>(text[n]));
    if (glyph == nullptr) continue;  // nothing drawn, nothing advanced
    const int cells = glyph[25] + 1;
    for (int r = 0; r < 5; ++r) {
      if (y + r < 1 || y + r > 25) continue;  // below the screen: not drawn
      for (int j = 0; j < cells; ++j) {
        // Cells are numbered along the 80-column rows from 0: row 5, column 1 is cell 320, at byte
        // 640 of its page. Pages lie 4096 bytes apart.
        const long cell = long(y + r - 1) * 80 + (x - 1 + j);
        if (cell < 0 || cell >= 2000) continue;
        WriteWord(screen, uint32_t(cell * 2 + page * 4096), glyph[r * 5 + j], uint8_t(attribute));
      }
    }
    x += cells;
    // Column 77 is the last start at which the widest art, four columns, still ends on the screen,
    // in column 80.
    if (x > 77) {
      x = 1;
      y += 5;
    }
  }
  col = int16_t(x - 1);
}

// The background goes in the high four bits and the foreground in the low four, with blinking as
// the top bit. Foreground 20 on background 1 becomes 4 on 9, which gives 148 (94h).
void TextAttribute(int16_t& result, int16_t& foreground, int16_t& background) {
  int fg = foreground, bg = background;
  if (fg > 15) {  // blinking
    fg -= 16;
    bg += 8;
  }
  result = int16_t(bg * 16 + fg);
}

// The routines take references, hence the locals. The text advances 42 cells, so it covers columns
// 1 to 42 of rows 5 to 9 without a wrap, and col ends as 42.
void TitleBanner() {
  int16_t attribute = 0, foreground = 15, background = 0;
  TextAttribute(attribute, foreground, background);
  int16_t page = 0, row = 5, col = 1;
  BigText(page, row, col, attribute, "   Tessivar ");
}
