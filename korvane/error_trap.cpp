#include "korvane/error_trap.h"

#include <map>

#include "console/console.h"
#include "korvane/exit.h"
#include "korvane/screen_frame.h"
#include "pc/machine.h"
#include "pc/program.h"

using namespace console;

namespace {

bool g_armed = false;
bool g_in_program_error = false;

void RetryMessage(int col, const char* text) {
  Color(14, 0);
  Locate(22, col);
  Print(text);
}

// The trap's press-any-key, with a way out: a cause that cannot go away while the program
// waits would otherwise hold the learner for ever, so F10 ends the program here.
void RetryPrompt(int number) {
  Color(14, 8);
  Locate(24, 68);
  Print("[F10] to QUIT");
  Color(11, 0);
  ShowCursor(false);
  Locate(23, 26);
  Print(" Press any key to continue... ");
  if (WaitKey() == kF10Key) QuitAfterError(number);
}

void PrinterMessage(bool out_of_paper) {
  PrintLine();
  PrintLine("      [[[[[[ PRINTER ERROR ]]]]]]");
  PrintLine();
  if (out_of_paper) {
    PrintLine("    Check printer paper, paper is out!");
    PrintLine();
  }
  PrintLine("Check to see that printer is on and on-line");
  PrintLine();
  PrintLine("    Press any key when ready to procede!");
  WaitKey();
}

// Shows the error's message and returns for the failed operation to be carried out again;
// an error the trap does not retry ends the program here.
void HandleError(int number) {
  switch (number) {
    case 53:
      RetryMessage(5, " <<<< FILE NOT FOUND >>>> Check for proper file name and reenter name! ");
      break;
    case 64:
      RetryMessage(5, " <<<< BAD FILE NAME >>>> Check file name and reenter name. ");
      break;
    case 61:
      RetryMessage(8, " <<<< DISK FULL >>>> Replace diskette and reenter name to save. ");
      break;
    case 72:
      RetryMessage(5, " <<<< DISK MEDIA ERROR >>>> Replace diskette and reenter name to save. ");
      break;
    case 71:
      RetryMessage(5, " <<<< DISK NOT READY >>>> Close drive door and reenter name to save. ");
      break;
    case 25:
      PrinterMessage(false);
      return;
    case 27:
      PrinterMessage(true);
      return;
    default:
      ProgramError(number);
  }
  RetryPrompt(number);
}

}  // namespace

void ArmErrorTrap() {
  g_armed = true;
}

bool ErrorTrapArmed() {
  return g_armed;
}

void Trapped(const std::function<void()>& operation) {
  for (;;) {
    try {
      operation();
      return;
    } catch (const RuntimeError& error) {
      if (!g_armed) throw;
      HandleError(error.number);
    }
  }
}

std::string ErrorDescription(int number) {
  static const std::map<int, std::string> kDescriptions = {
      {5, "Illegal function call"},   {6, "Overflow"},
      {7, "Out of memory"},           {9, "Subscript out of range"},
      {25, "Device fault"},           {27, "Out of paper"},
      {51, "Internal error"},         {52, "Bad file name or number"},
      {53, "File not found"},         {55, "File already open"},
      {57, "Device I/O error"},       {61, "Disk full"},
      {62, "Input past end of file"}, {64, "Bad file name"},
      {67, "Too many files"},         {68, "Device unavailable"},
      {70, "Permission denied"},      {71, "Disk not ready"},
      {72, "Disk-media error"},       {75, "Path/File access error"},
      {76, "Path not found"}};
  auto it = kDescriptions.find(number);
  return it != kDescriptions.end() ? it->second : "Unprintable error";
}

void ProgramError(int number) {
  if (!g_in_program_error) {
    g_in_program_error = true;
    try {
      PrintLine();
      PrintLine("      [[[[[[ PROGRAM ERROR ]]]]]]");
      PrintLine();
      PrintLine("An error not anticipated by the programmers");
      PrintLine("has occured.  Please notify Marrowind.");
      PressAnyKey();
      StatusLine(0);
    } catch (const RuntimeError&) {
      // The message could not be shown; the end below still comes.
    }
  }
  EndAfterError(number);
}
