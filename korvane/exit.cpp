/*
 * Ends the program in one of two ways: the confirmed exit with code 0, or the end after an error
 * with code 1. Both switch Print Screen on and delete the plain working copy before Terminate. The
 * confirmed exit deletes under the error trap; the error end does not, since it can itself be
 * reached from inside the trap.
 */
#include "korvane/exit.h"

#include <string>

#include "console/console.h"
#include "korvane/element_table.h"
#include "korvane/error_trap.h"
#include "korvane/screen_frame.h"
#include "pc/machine.h"
#include "pc/program.h"
#include "routines/delay.h"

using namespace console;

namespace {

// While this byte is 1 the BIOS takes a print to be under way and ignores the key; 0 lets it work
// again.
constexpr uint16_t kPrintScreenStatus = 0x0500;  // at segment 0000h

void ExitPath() {
  PrintScreenOn();
  StatusLine(0);
  Color(7, 6);
  ClearScreen();
  Color(30, 6);
  Locate(12, 27);
  Print(" RETURNING TO DOS SYSTEM!! ");
  // The trap retries error 53 after a key, and a missing copy would fail the same way each time,
  // so that error is caught inside the operation.
  Trapped([] {
    try {
      Kill(kWorkingCopyExitName);
    } catch (const RuntimeError& error) {
      // Already gone is what this step wants; only other failures go to the trap.
      if (error.number != 53) throw;
    }
  });
  Delay(3);
  Color(7, 8);
  ClearScreen();
  pc::Pc().dos().Terminate(0);
}

// `text` in a double-lined box three rows high from (`row`, `col`), a blank each side of
// the text and of the box.
void DoubleBox(int row, int col, const std::string& text) {
  // Two longer than the text for its blanks: "[ Y / N ]" has 9 characters, so the bar has 11 and
  // each row 15.
  const std::string line(text.size() + 2, '\xCD');
  Locate(row, col);
  Print(" \xC9" + line + "\xBB ");
  Locate(row + 1, col);
  Print(" \xBA " + text + " \xBA ");
  Locate(row + 2, col);
  Print(" \xC8" + line + "\xBC ");
}

[[noreturn]] void Finish(const std::string& report) {
  ScreenClock(25, 3, 10, 0);
  PrintScreenOn();
  RemoveWorkingCopyQuietly();
  pc::ReportAfterExit(report);
  pc::Pc().dos().Terminate(1);
}

}  // namespace

void PrintScreenOff() {
  pc::Pc().Poke(0x0000, kPrintScreenStatus, 1);
}

void PrintScreenOn() {
  pc::Pc().Poke(0x0000, kPrintScreenStatus, 0);
}

void RemoveWorkingCopyQuietly() {
  if (pc::HasCurrentMachine()) pc::Pc().dos().Delete(kWorkingCopyExitName);
}

void EndAfterError(int number) {
  Finish("Tessivar ended after error " + std::to_string(number) + ": " + ErrorDescription(number) +
         ".\n");
}

void QuitAfterError(int number) {
  std::string report = "Tessivar was ended at error " + std::to_string(number) + ": " +
                       ErrorDescription(number) + ".\n";
  // CopyFile stores its error instead of raising it, so `number` may only tell of the later
  // failure to open the working copy; this adds the earlier cause.
  if (CopyFileError != 0) {
    report += "The working copy " + std::string(kWorkingCopy) + " could not be made from " +
              kProtectedCopy + " in this folder (error " + std::to_string(CopyFileError) +
              "): is the file there, and can the folder be written?\n";
  }
  Finish(report);
}

void ExitDialog() {
  Color(8, 4);
  ClearView();
  Color(4, 8);
  Locate(9, 5);
  // The gap runs from column 14 to 66; the banner's 33 characters fill 24 to 56.
  Print(" <<<<<***" + std::string(53, ' ') + "***>>>>> ");
  Color(19, 8);
  const std::string banner = " E X I T I N G   T E S S I V A R ";
  Locate(9, 40 - int(banner.size()) / 2);  // centred on column 40, in the arrows' gap
  Print(banner);
  Color(3, 8);
  DoubleBox(15, 15, "Are you sure you wish to exit this program?");
  DoubleBox(19, 32, "[ Y / N ]");
  Color(15, 4);
  ScreenHeader();
  SelectionPrompt();
  FiveChirps();
  // Polls until Y or N; other keys change nothing, and there is no default answer.
  for (;;) {
    const std::string key = InKey();
    if (key == "y" || key == "Y") ExitPath();
    if (key == "n" || key == "N") return;
  }
}
