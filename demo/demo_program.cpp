#include "demo/demo_program.h"

#include <cstdio>
#include <string>

#include "console/console.h"
#include "pc/machine.h"

using namespace console;

namespace {

int g_ticks = 0;

void DrawClock(pc::Machine& m) {
  int h, mi, s, hu;
  m.dos().GetTime(h, mi, s, hu);
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", h, mi, s);
  for (int i = 0; text[i]; ++i) m.video().WriteCell(24, 2 + i, uint8_t(text[i]), 0x0A);
}

void DrawPanels() {
  Color(0, 15);
  ClearView();
  Locate(1, 28);
  Print("Tessivar runtime demo");
  Locate(3, 3);
  Print("Colours:");
  for (int bg = 0; bg < 8; ++bg) {
    Locate(4 + bg, 3);
    for (int fg = 0; fg < 16; ++fg) {
      Color(fg, bg);
      Print("Ab");
    }
  }
  Color(0, 15);
  Locate(3, 40);
  Print("Code page 437:");
  for (int row = 0; row < 8; ++row) {
    Locate(4 + row, 40);
    for (int col = 0; col < 32; ++col)
      pc::Pc().video().WriteCell(3 + row, 39 + col, uint8_t(row * 32 + col), 0x70);
  }
  Locate(13, 3);
  Color(16, 15);
  Print("[");
  Color(0, 15);
  Print("blinking brackets");
  Color(16, 15);
  Print("]");
  Color(0, 15);
}

}  // namespace

int DemoMain() {
  ResetRuntime();
  pc::Machine& m = pc::Pc();
  Color(7, 0);
  ClearScreen();
  Color(10, 0);
  Locate(25, 1);
  Print(std::string(80, ' '));
  Locate(25, 16);
  Print("row 25: the clock tick writes the time here");
  const pc::InterruptHandler saved = m.GetVector(0x1C);
  m.SetVector(0x1C, [&m](pc::Regs&) {
    if (++g_ticks % 18 == 0) DrawClock(m);
  });
  DrawClock(m);
  DrawPanels();
  Locate(15, 3);
  Print("Your name");
  const std::string name = InputText();
  Locate(17, 3);
  Print("Hello, " + name + "! You typed " + std::to_string(name.size()) + " characters.");
  Locate(19, 3);
  Print("Press keys to see their codes; T sounds a tone, Esc ends the demo.");
  for (;;) {
    std::string key;
    while ((key = InKey()).empty()) {
    }
    if (key == "\x1b") break;
    Locate(21, 3);
    Print(std::string(60, ' '));
    Locate(21, 3);
    char text[64];
    if (key.size() == 2) {
      std::snprintf(text, sizeof text, "Key: extended, scan code %d",
                    static_cast<unsigned char>(key[1]));
    } else {
      std::snprintf(text, sizeof text, "Key: code %d", static_cast<unsigned char>(key[0]));
    }
    Print(text);
    if (key == "t" || key == "T") {
      Print("  (2500 Hz for 9.1 ticks)");
      Sound(2500, 9.1);
    }
  }
  m.SetVector(0x1C, saved);
  Color(7, 0);
  ClearScreen();
  return 0;
}
