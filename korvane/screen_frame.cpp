/*
 * Supplies the shared parts of the text screens, the tone patterns and a clock that runs by
 * itself. ScreenClock takes the time from DOS and hooks the timer interrupt; from then on
 * ClockTickStep counts ticks and writes the digits straight into text memory, so the console's
 * cursor and colours are left alone. Both work on the one ClockState that Clock returns. Beep
 * obeys BeepSetting, whereas Trill leaves that test to its callers.
 */
#include "korvane/screen_frame.h"

#include <cmath>
#include <cstdio>

#include "console/console.h"
#include "pc/machine.h"
#include "routines/keyboard.h"

using namespace console;

std::string BeepSetting;

namespace {

const char kProductTitle[] = "Tessivar";
const char kPressAnyKey[] = " Press any key to continue... ";
const char kSelection[] = " Make your selection.... ";

// The screen clock's own state, kept for the life of the program.
struct ClockState {
  int kind = 0;  // 0 not yet known, 1 monochrome, 2 colour graphics adapter, 3 EGA or better
  uint16_t segment = 0;
  uint16_t offset = 0;
  uint8_t attribute = 0;
  uint8_t hours = 0, minutes = 0, seconds = 0;
  uint8_t countdown = 0;
  // The handler found on interrupt 0x1C before the clock took it over; it is put back when the
  // clock stops.
  pc::InterruptHandler saved;
  bool installed = false;
};

ClockState& Clock() {
  static ClockState clock;
  return clock;
}

void ClockTickStep() {
  pc::Machine& m = pc::Pc();
  ClockState& c = Clock();
  m.EnableInterrupts();
  // Most ticks end here; the time moves on and is drawn only when the countdown reaches zero.
  if (--c.countdown != 0) {
    m.QuietForTicks(uint32_t(c.countdown - 1));  // the clock's next second
    return;
  }
  if (++c.seconds > 59) {
    c.seconds = 0;
    if (++c.minutes > 59) {
      c.minutes = 0;
      if (++c.hours > 23) c.hours = 0;
    }
  }
  char text[16];
  // Hours 0 and 12 both show as 12: hour 0 gives "12:00:00 am" and hour 13 gives "01:00:00 pm".
  const int shown_hour = c.hours % 12 == 0 ? 12 : c.hours % 12;
  std::snprintf(text, sizeof text, "%02d:%02d:%02d %cm", shown_hour, c.minutes, c.seconds,
                c.hours < 12 ? 'a' : 'p');
  // The text "hh:mm:ss am" has 11 characters, and each screen cell takes two bytes, the character
  // and then its attribute.
  for (int i = 0; i < 11; ++i) {
    const uint16_t at = uint16_t(c.offset + 2 * i);
    // Bit 0 of port 0x3DA is set while the display is in retrace. Waiting for it to clear and then
    // to set catches the start of a retrace, not its tail. Interrupts stay off from there until
    // the cell is written, so that nothing uses up the short gap.
    if (c.kind == 2) {  // no snow: write in the horizontal retrace
      while (m.In(0x3DA) & 1) {
      }
      m.DisableInterrupts();
      while (!(m.In(0x3DA) & 1)) {
      }
    }
    m.Poke(c.segment, at, uint8_t(text[i]));
    m.Poke(c.segment, uint16_t(at + 1), c.attribute);
    if (c.kind == 2) m.EnableInterrupts();
  }
  // The PC timer ticks about 18.2 times a second, so 18 ticks stand for one second: the next 17
  // calls only count down and the 18th draws.
  c.countdown = 18;
  m.QuietForTicks(17);
}

}  // namespace

void Beep(double hz, double ticks) {
  if (BeepSetting != "OFF") Sound(hz, ticks);
}

std::string WaitKey() {
  std::string key;
  while ((key = InKey()).empty()) {
  }
  return key;
}

int ToInt(float value) {
  // Written as a negation because every comparison with NaN is false, which sends NaN into this
  // branch too. The two limits keep the cast to int in range. Halves go to the even number: 2.5
  // gives 2 and 3.5 gives 4.
  if (!(value > -1e9f)) return -1000000000;  // NaN and far below: no valid index or column
  if (value > 1e9f) return 1000000000;
  return int(std::nearbyint(value));
}

void LocateAt(float row, float col) {
  Locate(ToInt(row), ToInt(col));
}

void LocateCentred(int row, const std::string& text) {
  const float col = CentreColumn(text);
  // A text of 79 characters gives (80 - 79) / 2, rounded down to 0, which is moved to column 1.
  LocateAt(float(row), col < 1 ? 1.0f : col);
}

float CentreColumn(const std::string& text) {
  return std::floor((80.0f - float(text.size())) / 2.0f);
}

void ScreenHeader() {
  LocateAt(1, CentreColumn(kProductTitle));
  Print(kProductTitle);
}

void BottomPrompts() {
  Color(14, 8);
  Locate(24, 1);
  Print("[ESC] to PREV");
  Locate(24, 68);
  Print("[F10] to QUIT");
  Color(0, 15);
}

void StatusLine(int clock_flag) {
  Color(10, 0);
  Locate(25, 1);
  std::string field = std::string(22, ' ') + "The Tessivar  Ver. 4.0.1 SW";
  // Filling to exactly 68 characters puts the date at column 69, whatever the length of the title.
  field.resize(68, ' ');
  Print(field);
  Print(DateText() + "  ");
  Color(7, 0);
  // The clock covers columns 3 to 13, inside the 22 leading blanks of the field. It has to come
  // after the Print, which would otherwise blank it out.
  ScreenClock(25, 3, 10, clock_flag);
}

void ScreenClock(int row, int col, int attribute, int flag) {
  pc::Machine& m = pc::Pc();
  ClockState& c = Clock();
  if (flag == 1) {
    if (c.kind == 0) {
      // The BIOS keeps the port of the display controller here. A low byte of 0xB4 means a
      // monochrome display, whose text memory is at 0xB000 and not 0xB800.
      if (m.Peek(pc::bda::kSegment, pc::bda::kCrtPort) == 0xB4) {
        c.segment = 0xB000;
        c.kind = 1;
      } else {
        c.segment = 0xB800;
        c.kind = 2;
        pc::Regs r;
        r.set_ah(0x12);
        r.set_bl(0x10);
        m.Interrupt(0x10, r);
        // An EGA or later BIOS answers this call by changing BL. If BL comes back as it was, the
        // card is taken for a colour graphics adapter, and the clock waits for the retrace before
        // each cell.
        if (r.bl() != 0x10) c.kind = 3;
      }
    }
    // Row 25, column 3 gives 160 * 24 + 2 * 2 = 3844, at 160 bytes to a row of 80 cells.
    c.offset = uint16_t(160 * (row - 1) + 2 * (col - 1));
    c.attribute = uint8_t(attribute);
    int hours, minutes, seconds, hundredths;
    m.dos().GetTime(hours, minutes, seconds, hundredths);
    c.hours = uint8_t(hours);
    c.minutes = uint8_t(minutes);
    c.seconds = uint8_t(seconds);
    // With the countdown at 1, the direct call below draws the clock at once and does not wait for
    // a second to pass.
    c.countdown = 1;
    ClockTickStep();
    // Later calls with flag 1 only set the time and place anew. Hooking twice would store the
    // clock's own handler as the saved one, and stopping the clock would then no longer unhook it.
    if (!c.installed) {
      c.saved = m.GetVector(0x1C);
      m.SetVector(0x1C, [](pc::Regs&) { ClockTickStep(); });
      c.installed = true;
    }
  } else if (flag == 0) {
    if (c.installed) {
      m.SetVector(0x1C, c.saved);
      c.installed = false;
    }
  }
}

void PressAnyKey() {
  ShowCursor(false);
  Locate(23, 26);
  Print(kPressAnyKey);
  WaitKey();
}

void PressAnyKeyPrompt() {
  // Empties the type-ahead, so that a key pressed earlier does not answer the prompt. PressAnyKey
  // does not do this, and a waiting key ends it at once.
  FlushKeyboard();
  ShowCursor(false);
  Locate(23, 26);
  Print(kPressAnyKey);
}

void SelectionPrompt() {
  Locate(22, 29);
  Print(kSelection);
}

void EnterOrSelectionPrompt() {
  Locate(20, 29);
  Print(" Press [ENTER] to exit ");
  Locate(21, 39);
  Print("OR");
  SelectionPrompt();
}

void MenuChirp() {
  Beep(2500, 0.7);
  Beep(3000, 1);
}

void FiveChirps() {
  for (int i = 0; i < 5; ++i) {
    Beep(5000, 1);
    Beep(3000, 1);
  }
}

void LowBuzz() {
  Beep(100, 5);
  Beep(300, 5);
}

void Trill(int times, double outer_hz, double outer_ticks, double inner_hz, double inner_ticks,
           int pause) {
  for (int i = 0; i < times; ++i) {
    Sound(outer_hz, outer_ticks);
    Sound(inner_hz, inner_ticks);
    Sound(outer_hz, outer_ticks);
    if (pause > 0) EmptyCount(pause);
  }
}

void DataEntryError() {
  DrawDataEntryError();
  WaitKey();
}

void DrawDataEntryError() {
  ClearView();
  ScreenHeader();
  Locate(12, 19);
  Print("Data entry error!!!  Please re-enter data.");
  if (BeepSetting != "OFF") Trill(2, 1000, 3, 1500, 1, 1150);
  BottomPrompts();
  ShowCursor(false);
  Locate(23, 26);
  Print(kPressAnyKey);
  FlushKeyboard();
}

void FlashBrackets(std::initializer_list<BracketPair> pairs) {
  Color(16, 15);
  for (const BracketPair& p : pairs) {
    Locate(p.row, p.open_col);
    Print("[");
    Locate(p.row, p.close_col);
    Print("]");
  }
  ShowCursor(false);
  Color(0, 15);
}
