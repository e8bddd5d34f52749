#include "title/lumbrisk.h"

#include <string>
#include <vector>

#include "console/console.h"
#include "pc/machine.h"
#include "pc/program.h"
#include "pictures/pcx_kit.h"
#include "pictures/picture_display.h"
#include "routines/delay.h"
#include "title/star_field.h"

using namespace console;

namespace {

const char kMainProgram[] = "korvane.exe";

std::vector<int16_t> g_picture_work_buffer;

std::string StartFailure(uint16_t dos_error) {
  switch (dos_error) {
    case pc::doserr::kFileNotFound:
    case pc::doserr::kPathNotFound:
      return "File not found";
    case pc::doserr::kTooManyFiles:
      return "Too many files";
    default:
      return "Path/File access error";
  }
}

// The main program could not be started: the message under the loading line, read at
// leisure, and again on the terminal once it is given back.
[[noreturn]] void CannotStart(uint16_t dos_error) {
  const std::string message = StartFailure(dos_error);
  Color(7, 8);
  Locate(21, 24);
  Print(message);
  Locate(23, 24);
  Print("Press any key to end.");
  while (InKey().empty()) {
  }
  pc::ReportAfterExit("Tessivar: " + std::string(kMainProgram) + ": " + message + "\n");
  pc::Pc().dos().Terminate(1);
}

}  // namespace

int LumbriskMain() {
  ResetRuntime();
  try {
    g_picture_work_buffer.assign(10001, 0);
    SetWorkBuffer(g_picture_work_buffer.data(), 20000);
    ClearScreen();
    ShowTitlePicture();
    Color(7, 8);
    TwinkleScreen("Tessivar");
    Delay(4);
    TwinkleStop();  // before the hand-over: the tick handler lives in this program
    Color(31, 0);
    Locate(19, 24);
    ShowCursor(true);
    Print(" Please wait loading files... ");
    Color(7, 8);
    CannotStart(pc::Pc().dos().Exec(kMainProgram));
  } catch (const pc::ProgramEnd& end) {
    return end.code;
  } catch (const RuntimeError&) {
    return 1;
  } catch (const pc::SignalEnd&) {
    TwinkleStop();
    throw;
  }
}
