#include <string>

#include "console/console.h"
#include "console/state.h"
#include "pc/machine.h"

namespace console {

State& state() {
  static State s;
  return s;
}

namespace {

constexpr int kViewBottom = 24;  // rows 1 to 24 scroll; row 25 never does
constexpr int kColumns = 80;

pc::Video& Video() {
  return pc::Pc().video();
}

void SetCursor(int row, int col) {
  Video().SetCursor(row - 1, col - 1);
}

// Moves to column 1 of the next row; past row 24 the rows 1 to 24 scroll up.
void AdvanceRow() {
  int row = CursorRow();
  if (row < kViewBottom) {
    ++row;
  } else if (row == kViewBottom) {
    Video().ScrollUp(1, CurrentAttribute(), 0, 0, kViewBottom - 1, kColumns - 1);
  }
  SetCursor(row, 1);
}

void PutChar(uint8_t ch) {
  State& s = state();
  if (s.pending_wrap) {
    s.pending_wrap = false;
    AdvanceRow();
  }
  const int row = CursorRow(), col = CursorCol();
  Video().WriteCell(row - 1, col - 1, ch, CurrentAttribute());
  if (col < kColumns) {
    SetCursor(row, col + 1);
  } else if (row < kViewBottom) {
    SetCursor(row + 1, 1);
  } else {
    s.pending_wrap = true;  // the next character scrolls; the cursor waits in column 80
  }
}

}  // namespace

void Locate(int row, int col) {
  if (row < 1 || row > 25 || col < 1 || col > kColumns) throw RuntimeError{5};
  state().pending_wrap = false;
  SetCursor(row, col);
}

void ShowCursor(bool visible) {
  Video().ShowCursor(visible);
}

int CursorRow() {
  return Video().cursor_row() + 1;
}

int CursorCol() {
  return Video().cursor_col() + 1;
}

uint8_t AttributeOf(int foreground, int background) {
  return uint8_t((background & 7) << 4 | (foreground & 15) | ((foreground & 16) ? 0x80 : 0));
}

void Color(int foreground, int background) {
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15) {
    throw RuntimeError{5};
  }
  state().foreground = foreground;
  state().background = background;
}

uint8_t CurrentAttribute() {
  return AttributeOf(state().foreground, state().background);
}

void Print(std::string_view text) {
  const int at = state().pending_wrap ? kColumns + 1 : CursorCol();
  if (!text.empty() && at != 1 && at + int(text.size()) - 1 > kColumns) NewLine();
  for (char c : text) PutChar(static_cast<uint8_t>(c));
}

void PrintLine(std::string_view text) {
  Print(text);
  NewLine();
}

void PrintNumber(float value) {
  Print(FormatNumber(value));
}

void NewLine() {
  state().pending_wrap = false;
  AdvanceRow();
}

void ClearView() {
  Video().ScrollUp(0, CurrentAttribute(), 0, 0, kViewBottom - 1, kColumns - 1);
  state().pending_wrap = false;
  SetCursor(1, 1);
}

void ClearScreen() {
  Video().ScrollUp(0, CurrentAttribute(), 0, 0, 24, kColumns - 1);
  state().pending_wrap = false;
  SetCursor(1, 1);
}

void TextMode() {
  pc::Machine& m = pc::Pc();
  m.video().SetMode(m.adapter().colour_display ? 0x03 : 0x07);
  state().pending_wrap = false;
}

void ResetRuntime() {
  CloseAll();
  state() = State{};
}

}  // namespace console
