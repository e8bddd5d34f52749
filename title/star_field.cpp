/*
 * Scatters characters over text screen memory and changes them from the timer tick interrupt 1Ch.
 * TwinkleStart sets the geometry, draws the whole pattern and hooks the tick; OnTick then repaints
 * a sparse set of cells per pass until TwinkleStop erases the field and puts the earlier handler
 * back. Both sides work on one Effect record, whose busy flag keeps a tick from drawing inside
 * another pass. A box to be spared must be set before the start, or the first fill draws over it.
 */
#include "title/star_field.h"

#include "console/console.h"
#include "pc/machine.h"

using namespace console;

namespace {

// The star shapes used in turn: small dots, a plus and a bullet, with blanks between.
constexpr uint8_t kStarChars[21] = {0xF9, ' ',  ' ', ' ', 0xFA, ' ', ' ', ' ', '+', ' ', ' ',
                                    ' ',  0x07, ' ', ' ', ' ',  ' ', '.', ' ', ' ', ' '};

struct Effect {
  bool running = false;
  bool busy = false;
  bool have_saved = false;
  pc::InterruptHandler saved;
  int countdown = 0, reload = 0;
  // start is a byte offset into the screen, two bytes to a cell; index wraps at 21 and colour at
  // 16.
  int start = 0, index = 0, colour = 0;
  bool fill = false;
  uint16_t segment = 0xB800, status_port = 0;
  int columns = 80;
  int top = 1, left = 1, bottom = 23, right = 80, background = 0, step = 89, speed = 1;
  // A bottom above the top makes the box empty, so no cell is spared until TwinkleExclude is
  // called.
  int box_top = 0, box_left = 0, box_bottom = -1, box_right = -1;
  int last_offset = 0;
  bool started_here = false;  // by TwinkleScreen, with these:
  int started_speed = 0, started_step = 0;
};

Effect& E() {
  static Effect effect;
  return effect;
}

// Row and column count from 1: with 80 columns, row 2, column 1 is at offset 160.
void WriteCell(int row, int col, uint8_t ch, uint8_t attr) {
  pc::Machine& m = pc::Pc();
  const Effect& e = E();
  const auto offset = uint16_t(((row - 1) * e.columns + col - 1) * 2);
  // On a CGA, memory writes during display show as snow. Waiting for bit 0 to fall and then rise
  // catches the beginning of a blanking period, and interrupts stay off so that none uses up that
  // short time.
  if (e.status_port) {
    while (m.In(e.status_port) & 1) {
    }
    m.DisableInterrupts();
    while (!(m.In(e.status_port) & 1)) {
    }
  }
  m.Poke(e.segment, offset, ch);
  m.Poke(e.segment, uint16_t(offset + 1), attr);
  if (e.status_port) m.EnableInterrupts();
}

bool InField(int row, int col) {
  const Effect& e = E();
  if (row < e.top || row > e.bottom || col < e.left || col > e.right) return false;
  return !(row >= e.box_top && row <= e.box_bottom && col >= e.box_left && col <= e.box_right);
}

// One pass over the field. An erase pass visits every cell from the first, so that no star
// stays behind.
void Pass(bool erase) {
  Effect& e = E();
  e.countdown = e.reload;
  for (int d = erase ? 0 : e.start; d <= e.last_offset; d += erase ? 2 : e.step) {
    const int cell = d / 2;
    const int row = cell / e.columns + 1, col = cell % e.columns + 1;
    if (!InField(row, col)) continue;
    if (erase) {
      WriteCell(row, col, ' ', uint8_t(e.background * 16 + 7));
    } else {
      WriteCell(row, col, kStarChars[e.index], uint8_t(e.background * 16 + e.colour));
    }
    // Shape and colour move on only for cells in the field and carry over between passes, so a
    // cell usually gets a different star next time.
    e.colour = (e.colour + 1) % 16;
    e.index = (e.index + 1) % 21;
  }
  // Shifts the next pass so that it falls between the earlier stars. Step 89 advances by 5: starts
  // run 0, 5 and so on to 85, then 90 wraps to 0, so 18 passes complete the pattern and clear
  // fill.
  const int advance = e.step % 7 == 0 ? 1 : e.step % 7;
  e.start += advance;
  if (e.start > e.step) {
    e.start = 0;
    e.fill = false;
  }
}

void OnTick(pc::Regs& regs) {
  pc::Machine& m = pc::Pc();
  Effect& e = E();
  m.EnableInterrupts();
  if (e.running && m.Steady()) {
    // The learner asked for a screen that holds still: the stars stay where the start drew
    // them, and it is asked again each second.
    m.QuietForTicks(18);
  } else if (e.running) {
    if (e.countdown != 0) {
      --e.countdown;
      m.QuietForTicks(uint32_t(e.countdown));  // the next pass comes when it reaches 0
    } else if (!e.busy) {
      // Interrupts are on here, so another tick can arrive during the pass; busy makes it skip
      // drawing.
      e.busy = true;
      Pass(false);
      e.busy = false;
      m.QuietForTicks(uint32_t(e.countdown));
    }
  } else {
    m.QuietForTicks(UINT32_MAX);  // stopped: it writes nothing
  }
  if (e.saved) e.saved(regs);  // hand the tick on
}

void ErasePass() {
  Effect& e = E();
  e.busy = true;
  Pass(true);
  e.busy = false;
}

// The title box's lines inside its frame: 39 characters each.
std::string Centred39(const std::string& text) {
  // Text must not exceed 39 characters, as the subtraction is unsigned. An odd remainder goes to
  // the right: 30 characters get 4 blanks before and 5 after.
  const size_t left = (39 - text.size()) / 2;
  std::string line = std::string(left, ' ') + text;
  line.resize(39, ' ');
  return line;
}

}  // namespace

void TwinkleExclude(int16_t& top, int16_t& left, int16_t& bottom, int16_t& right) {
  Effect& e = E();
  e.box_top = top;
  e.box_left = left;
  e.box_bottom = bottom;
  e.box_right = right;
}

void TwinkleStart(int16_t& top, int16_t& left, int16_t& bottom, int16_t& right, int16_t& background,
                  int16_t& step, int16_t& speed) {
  pc::Machine& m = pc::Pc();
  Effect& e = E();
  // The old field has to go while its own bounds, columns and background are still stored.
  if (e.running) ErasePass();
  const bool mono = (m.Peek(pc::bda::kSegment, pc::bda::kEquipment) & 0x30) == 0x30;
  e.segment = mono ? 0xB000 : 0xB800;
  pc::Regs r;
  r.set_ah(0x0F);
  m.Interrupt(0x10, r);
  e.columns = r.ah() ? r.ah() : 80;
  r = pc::Regs{};
  r.set_ah(0x12);
  r.set_bl(0x10);
  m.Interrupt(0x10, r);
  // An EGA or later BIOS changes BL in this call; an unchanged 0x10 means there is none.
  const bool ega = r.bl() != 0x10;
  e.status_port =
      !mono && !ega ? uint16_t(m.PeekWord(pc::bda::kSegment, pc::bda::kCrtPort) + 6) : 0;
  e.top = top;
  e.left = left;
  e.bottom = bottom;
  e.right = right;
  e.background = background;
  e.step = step < 1 ? 1 : step;  // a step of 0 would never end a pass
  e.speed = speed;
  e.last_offset = ((e.bottom - 1) * e.columns + e.right - 1) * 2;
  // Speed 3 gives 2: two handler runs count down and the third draws. Speeds 0 and 1 both draw on
  // each run.
  e.reload = speed > 0 ? speed - 1 : 0;
  e.index = e.start = e.colour = 0;
  // On a restart the vector already points to OnTick; saving that would make the handler call
  // itself without end.
  if (!e.have_saved) {
    e.saved = m.GetVector(0x1C);
    e.have_saved = true;
  }
  m.SetVector(0x1C, OnTick);
  e.fill = true;
  while (e.fill) Pass(false);  // the whole pattern at once
  e.running = true;
}

void TwinkleStop() {
  Effect& e = E();
  if (!e.running) return;
  ErasePass();
  e.running = false;
  pc::Pc().SetVector(0x1C, e.saved);
  e.saved = nullptr;
  e.have_saved = false;
}

void TwinkleScreen(const std::string& title) {
  Color(7, 0);
  ClearScreen();
  Color(14, 9);
  ShowCursor(false);
  const std::string lines[7] = {
      "\xDA" + std::string(39, '\xC4') + "\xBF",
      "\xB3" + std::string(39, ' ') + "\xB3",
      "\xB3" + Centred39("  Tessivar, Version 4.0.1 SW  ") + "\xB3",
      "\xB3" + Centred39("A study aid for the chemical elements") + "\xB3",
      "\xB3" + Centred39("Marrowind, 14 Lantern Row, Harrowgate") + "\xB3",
      "\xB3" + Centred39("Copyright (C) 1989-2026 Marrowind") + "\xB3",
      "\xC0" + std::string(39, '\xC4') + "\xD9",
  };
  for (int i = 0; i < 7; ++i) {
    Locate(10 + i, 20);
    Print(lines[i]);
  }
  // The title goes over the blank second line of the box: 8 characters start at column 36.
  Locate(11, 20 + (40 - int(title.size())) / 2);
  ShowCursor(false);
  Print(title);
  int16_t box_top = 10, box_left = 20, box_bottom = 16, box_right = 60;
  TwinkleExclude(box_top, box_left, box_bottom, box_right);
  Effect& e = E();
  if (!(e.started_here && e.running && e.started_speed == 1 && e.started_step == 89)) {
    int16_t top = 1, left = 1, bottom = 23, right = 80, background = 0, step = 89, speed = 1;
    TwinkleStart(top, left, bottom, right, background, step, speed);
    e.started_here = true;
    e.started_speed = speed;
    e.started_step = step;
  }
}

TwinkleStatus Twinkling() {
  const Effect& e = E();
  return TwinkleStatus{e.running, e.start, e.index, e.colour, e.fill};
}
