/*
 * Carries the program from start-up to its exit code. KorvaneMain resets the runtime and calls
 * StartUp, which claims the folder, hands over the picture memory, loads the element table and
 * shows the credits until a key other than Escape or F10 arrives. MainMenu then repeats
 * MainMenuOnce for good: each handled key returns from one showing, and the next one draws the
 * menu afresh. The loop is left only by an exception, and pc::ProgramEnd brings the exit code up
 * to KorvaneMain.
 */
#include "korvane/korvane.h"

#include <new>
#include <vector>

#include "console/console.h"
#include "korvane/element_table.h"
#include "korvane/error_trap.h"
#include "korvane/exit.h"
#include "korvane/find.h"
#include "korvane/quiz.h"
#include "korvane/screen_frame.h"
#include "korvane/study.h"
#include "pc/machine.h"
#include "pc/program.h"
#include "pictures/adapter_detection.h"
#include "pictures/pcx_kit.h"
#include "pictures/picture_display.h"
#include "routines/big_text.h"

using namespace console;

std::vector<int16_t> PictureWorkBuffer;

namespace {

// Blanks inside the text count towards its length, so the padded lines of the credits are centred,
// and painted in the current colours, with their padding.
void WriteCentred(int row, const std::string& text) {
  LocateAt(float(row), CentreColumn(text));
  Print(text);
}

// The credits, and the key that leaves them.
std::string ShowCredits() {
  Color(0, 15);
  ClearView();
  ScreenHeader();
  BottomPrompts();
  int16_t attribute = 0, foreground = 0, background = 7;
  TextAttribute(attribute, foreground, background);
  int16_t page = 0, row = 5, col = 1;
  BigText(page, row, col, attribute, "   Tessivar ");
  Color(0, 15);
  Locate(9, 1);
  Print(std::string(80, '\xB0'));
  WriteCentred(10, "by");
  WriteCentred(11, "The Tessivar developers");
  WriteCentred(3, "Copyright (C) 1989-2026 Marrowind.  All rights reserved.");
  WriteCentred(13, "Marrowind");
  WriteCentred(14, "14 Lantern Row");
  WriteCentred(15, "Harrowgate HG7 2TS");
  Color(11, 0);
  WriteCentred(17, "   Marrowind and any agents, or any agencies associated with  ");
  WriteCentred(18, "    Marrowind assume no responsibility for any losses that    ");
  WriteCentred(19, "      may be incurred by the use of this software or its resultant data.    ");
  Color(0, 15);
  Locate(21, 9);
  Print("The flashing brackets ( [ ] ), indicate valid program choices.");
  Color(16, 15);
  Locate(21, 33);
  Print("[ ]");
  Color(0, 15);
  PressAnyKeyPrompt();
  return WaitKey();
}

// A second run in this folder would take the first one's working copy: it is turned away
// before it touches anything.
void ClaimFolder() {
  // This has to stay the first step of StartUp: the later steps may only run once the folder
  // belongs to this run.
  if (pc::Pc().dos().LockFolder()) return;
  pc::ReportAfterExit(
      "Tessivar is already running in this folder; this run has ended without touching its "
      "files.\n");
  pc::Pc().dos().Terminate(1);
}

void StartUp() {
  ClaimFolder();
  PictureWorkBuffer.assign(10001, 0);
  // The kit gets a bare pointer into the vector, so the vector must not be resized or reassigned
  // after this call.
  SetWorkBuffer(PictureWorkBuffer.data(), 20000);
  PrintScreenOff();
  ClearScreen();
  Color(7, 8);
  ClearView();
  ScreenHeader();
  // Empty is not "OFF", so tones already sound during start-up; the first showing of the main menu
  // turns it into "ON".
  BeepSetting = "";
  CreateElementTable();
  NextIndex = 1;
  ArmErrorTrap();
  LoadElementTable();
  for (;;) {
    StatusLine(1);
    const std::string key = ShowCredits();
    // Escape and F10 open the exit dialog, and the credits come round again if the learner stays.
    // Any other key goes on to the main menu.
    if (key != kEscKey && key != kF10Key) return;
    ExitDialog();
    Color(0, 15);
  }
}

void DrawMainMenu(bool pictures) {
  Color(0, 15);
  ClearView();
  ScreenHeader();
  const char* const items[] = {
      "1.  --> Study Periodic Table", "2.  --> Find Element Data", "3.  --> Quiz on Periodic Table",
      pictures ? "4.  --> Display The Periodic Table" : "4.  --> Quit This Program",
      "5.  --> Quit This Program"};
  Locate(8, 24);
  Print("Tessivar Periodic Table");
  // Row 10 shows items[0], so row 14 shows items[4]. Without pictures the loop ends at row 13 and
  // item 4 is already the quit choice, which leaves the fifth text unprinted. The bracket lists
  // below have to match these rows.
  const int last = pictures ? 14 : 13;
  for (int row = 10; row <= last; ++row) {
    Locate(row, 27);
    Print(items[row - 10]);
  }
  Locate(18, 27);
  Print("S.  --> Toggles Beeps ON/OFF.");
  Locate(20, 33);
  Print("Beep Sounds are " + BeepSetting);
  BottomPrompts();
  if (pictures) {
    FlashBrackets(
        {{10, 26, 29}, {11, 26, 29}, {12, 26, 29}, {13, 26, 29}, {14, 26, 29}, {18, 26, 29}});
  } else {
    FlashBrackets({{10, 26, 29}, {11, 26, 29}, {12, 26, 29}, {13, 26, 29}, {18, 26, 29}});
  }
  Color(0, 15);
  SelectionPrompt();
}

void Quotation() {
  ClearView();
  Locate(2, 18);
  Print("PRAISE THE LORD FROM WHOM ALL BLESSING FLOW!");
  Locate(12, 13);
  Print("Psalms 102. 7   Of old hast thou laid the foundation");
  Locate(14, 13);
  Print("                foundation of the earth: and the ");
  Locate(16, 13);
  Print("                heavens are the work of thy hands.");
  PressAnyKey();
}

void PeriodicTablePicture() {
  // The clock's tick handler writes straight into text memory, so it is unhooked while the picture
  // is on the screen and started again afterwards.
  StatusLine(0);
  MenuChirp();
  ShowPeriodicTable();
  StatusLine(1);
  Color(0, 15);
}

void ExitFromMainMenu() {
  ExitDialog();
  ClearView();
  Color(0, 15);
}

// One showing of the main menu: draws it and carries out the first of its keys.
void MainMenuOnce() {
  if (BeepSetting.empty()) BeepSetting = "ON";
  MenuChirp();
  BottomPrompts();
  // Asked at each showing, because the answer decides both the items drawn and what "4" and "5" do
  // in the key loop.
  const bool pictures = CanShowPictures() == 1;
  DrawMainMenu(pictures);
  for (;;) {
    const std::string key = InKey();
    if (key == "1") return StudyMenu();
    if (key == "2") return FindMenu();
    if (key == "3") return RunQuizMenu();
    if (key == "4") return pictures ? PeriodicTablePicture() : ExitFromMainMenu();
    if (key == "5" && pictures) return ExitFromMainMenu();
    if (key == kEscKey || key == kF10Key) return ExitFromMainMenu();
    if (key == "s" || key == "S") {
      // Returning makes MainMenu draw the menu again, which is how the line with the beep setting
      // gets its new value.
      BeepSetting = BeepSetting == "ON" ? "OFF" : "ON";
      return;
    }
    // Byte 16 is what Ctrl+P sends; the menu does not list this key.
    if (key == "\x10") return Quotation();
  }
}

}  // namespace

[[noreturn]] void MainMenu() {
  for (;;) MainMenuOnce();
}

int KorvaneMain() {
  ResetRuntime();
  // Two levels are needed: the inner handlers call ProgramError, and a ProgramEnd thrown from
  // inside a handler can only be caught by an enclosing try. The bad_alloc handler must stand
  // before the one for std::exception, its base class, or it would never be reached.
  try {
    try {
      StartUp();
      MainMenu();
    } catch (const RuntimeError& error) {
      ProgramError(error.number);
    } catch (const std::bad_alloc&) {
      ProgramError(7);
    } catch (const std::exception&) {
      ProgramError(51);
    }
  } catch (const pc::ProgramEnd& end) {
    CloseAll();
    return end.code;
  } catch (const pc::SignalEnd&) {
    CloseAll();
    RemoveWorkingCopyQuietly();
    // Passed on after the clean-up, so the caller of KorvaneMain still learns of the signal.
    throw;
  }
  return 0;
}
