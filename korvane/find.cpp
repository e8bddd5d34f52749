/*
 * Draws the find menu and runs the three lookups behind it. Each lookup reads an entry and hands
 * ShowFirst a test on a table row; the scan then shows the first element that passes, or the
 * not-found screen. RunMenu starts the lookups and draws the menu again when they return.
 * WriteDataChoices and NormaliseName also serve the quiz, so a change to either is felt there.
 */
#include "korvane/find.h"

#include "console/console.h"
#include "korvane/element_screen.h"
#include "korvane/element_table.h"
#include "korvane/exit.h"
#include "korvane/menu_loop.h"
#include "korvane/screen_frame.h"
#include "record/element_names.h"

using namespace console;

namespace {

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Shows the first element the test picks out, or the not-found message.
template <typename Match>
void ShowFirst(Match match) {
  // The index counts element positions from 1. The test gets the table row that TableIndex makes
  // of it, while the record and the display start from the position. With ElementCount at 0 the
  // scan goes straight to the not-found message.
  for (float index = 1; index <= ElementCount; index = index + 1) {
    if (match(TableIndex(index))) {
      record::Shown(RecordedElement(index), "find");
      ShowElement(index);
      return;
    }
  }
  NotFoundMessage();
  EmptyCount(1000);
}

void DrawFindMenu() {
  ClearView();
  BottomPrompts();
  MenuChirp();
  ScreenHeader();
  Locate(3, 30);
  Print("Periodic Table Data");
  Locate(6, 33);
  Print("Find Data by: ");
  WriteDataChoices();
}

}  // namespace

void WriteDataChoices() {
  Locate(10, 30);
  Print("1.  --> Element Name");
  Locate(12, 30);
  Print("2.  --> Atomic Number");
  Locate(14, 30);
  Print("3.  --> Atomic Symbol");
  Locate(16, 30);
  Print("4.  --> Return to Main Menu");
  FlashBrackets({{10, 29, 32}, {12, 29, 32}, {14, 29, 32}, {16, 29, 32}});
  Color(0, 15);
  SelectionPrompt();
}

void NormaliseName(std::string& text) {
  // "hELIUM" becomes "Helium".
  for (size_t i = 0; i < text.size(); ++i) text[i] = i == 0 ? Upper(text[i]) : Lower(text[i]);
}

void FindMenu() {
  RunMenu(DrawFindMenu, "4", {{"1", FindByName}, {"2", FindByNumber}, {"3", FindBySymbol}});
}

void FindByName() {
  ClearView();
  MenuChirp();
  ScreenHeader();
  Locate(12, 25);
  Print("Enter the element name to find:");
  Locate(14, 35);
  std::string entry = InputText();
  // Nothing typed means back to the menu, with no search and no message.
  if (entry.empty()) return;
  NormaliseName(entry);
  ShowFirst([&](int i) { return record::SameElementName(entry, ElementTable.Name[size_t(i)]); });
}

void FindByNumber() {
  ClearView();
  MenuChirp();
  ScreenHeader();
  Locate(5, 22);
  Print("Enter a number between 1 and");
  PrintNumber(ElementCount);
  Locate(12, 22);
  Print("Enter element atomic number to find:");
  Locate(14, 35);
  const float number = float(ReadNumber(InputText()));
  // Only numbers above the count are turned away here; one that is too low goes through the scan
  // and ends at the not-found message.
  if (number > ElementCount) {
    ClearView();
    Locate(3, 32);
    Print("Sorry the number is greater than   the existing elements known");
    if (BeepSetting != "OFF") {
      Trill(5, 1000, 2, 200, 1, 0);
      EmptyCount(1000);
    }
    return;
  }
  ShowFirst([&](int i) { return ElementTable.AtomicNumber[size_t(i)] == number; });
}

void FindBySymbol() {
  ClearView();
  Locate(12, 26);
  Print("Enter Atomic Symbol to find");
  Locate(8, 20);
  Print("You must capitalize each element symbol!");
  Locate(14, 35);
  const std::string entry = InputText();
  // The entry is compared exactly as typed, so "he" does not find "He"; hence the prompt about
  // capitals.
  ShowFirst([&](int i) { return ElementTable.Symbol[size_t(i)] == entry; });
}

void NotFoundMessage() {
  ClearView();
  ScreenHeader();
  BottomPrompts();
  Locate(12, 6);
  Print("Sorry the program cannot find this data as entered, please try again.");
  // Trill does not look at BeepSetting itself, so the test has to stand here.
  if (BeepSetting != "OFF") Trill(5, 1000, 3, 1500, 1, 100);
  PressAnyKeyPrompt();
  if (WaitKey() == kF10Key) {
    ExitDialog();
    Color(0, 15);
  }
}
