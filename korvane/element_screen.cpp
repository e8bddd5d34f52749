/*
 * Shows one element of ElementTable as a full screen of data. DrawElement checks the index before
 * it touches the screen, then prints the columns at fixed places; ShowElement adds the prompts and
 * waits. Only F10 keeps its loop going, because the exit dialog draws over the element.
 */
#include "korvane/element_screen.h"

#include <string>

#include "console/console.h"
#include "korvane/element_table.h"
#include "korvane/exit.h"
#include "korvane/screen_frame.h"

using namespace console;

namespace {

void Labelled(int row, const char* label, const std::string& value) {
  // The labels passed here are 24 characters long, so the values line up at column 39 (15 + 24).
  Locate(row, 15);
  Print(label);
  Print(value);
}

void Shell(int col, const std::string& count) {
  // The blank sets the count under the shell's letter: K's starts at column 13, as "(K)" starts at
  // 12.
  Locate(21, col);
  Print(" ");
  Print(count);
}

}  // namespace

void DrawElement(float index) {
  const int i = TableIndex(index);
  const ElementColumns& t = ElementTable;
  MenuChirp();
  ClearView();
  ScreenHeader();
  LocateCentred(3, t.Name[i]);
  Print(t.Name[i]);
  Color(9, 15);
  LocateCentred(4, t.Subtitle[i]);
  Print(t.Subtitle[i]);
  Color(0, 15);
  Locate(5, 15);
  Print("Atomic Number: ------> ");
  PrintNumber(t.AtomicNumber[i]);
  Labelled(7, "Atomic Symbol: ------>  ", t.Symbol[i]);
  Labelled(9, "Atomic Weight: ------>  ", t.AtomicWeight[i]);
  Labelled(11, "Valence/Oxydation: -->  ", t.Valence[i]);
  Labelled(13, "Density ------------->  ", t.Density[i]);
  Labelled(15, "Melting Point ------->  ", t.MeltingPoint[i]);
  Labelled(17, "Boiling Point ------->  ", t.BoilingPoint[i]);
  Shell(12, t.ShellK[i]);
  Shell(21, t.ShellL[i]);
  Shell(30, t.ShellM[i]);
  Shell(39, t.ShellN[i]);
  Shell(48, t.ShellO[i]);
  Shell(57, t.ShellP[i]);
  Shell(66, t.ShellQ[i]);
  Color(15, 15);
  const std::string heading = "ELECTRON DISTRIBUTION IN SHELLS";
  LocateAt(19, CentreColumn(heading));
  Print(heading);
  Locate(20, 12);
  Print("(K)      (L)      (M)      (N)      (O)      (P)      (Q)");
  Color(0, 15);
}

void ShowElement(float index) {
  for (;;) {
    DrawElement(index);
    BottomPrompts();
    PressAnyKeyPrompt();
    const std::string key = WaitKey();
    if (key != kF10Key) return;  // Escape and every other key return alike
    ExitDialog();
    // The dialog leaves its own colours set, and DrawElement clears the view before it sets any.
    Color(0, 15);
  }
}
