/*
 * Holds the sequential and random study runs and the range questions, which the quiz uses as well.
 * The sequential run walks the table from StartNumber and waits for a key at each element. The
 * random run calls SelectRange once and then RandomPick for every element. RangeLow and RangeHigh
 * are shared globals, so callers check them for zero after SelectRange before they pick.
 */
#include "korvane/study.h"

#include <cmath>
#include <random>
#include <string>

#include "console/console.h"
#include "korvane/element_screen.h"
#include "korvane/element_table.h"
#include "korvane/exit.h"
#include "korvane/menu_loop.h"
#include "korvane/screen_frame.h"
#include "routines/keyboard.h"

using namespace console;

float StartNumber = 1;
// A zero in either one means that no range is chosen.
float RangeLow = 0;
float RangeHigh = 0;

namespace {

const char kTitle[] = "Tessivar Periodic Table";

void DrawStudyMenu() {
  ClearView();
  MenuChirp();
  ScreenHeader();
  Locate(8, 24);
  Print(kTitle);
  Locate(12, 25);
  Print("1.  --> Sequential Study");
  Locate(14, 25);
  Print("2.  --> Random Study");
  Locate(16, 25);
  Print("3.  --> Return to Main Menu");
  BottomPrompts();
  FlashBrackets({{12, 24, 27}, {14, 24, 27}, {16, 24, 27}});
  Color(0, 15);
  SelectionPrompt();
}

void DrawSequentialMenu() {
  MenuChirp();
  Color(0, 15);
  ClearView();
  ScreenHeader();
  Locate(3, 24);
  Print(kTitle);
  Locate(6, 25);
  Print("1.  --> Start with atomic  #1  ");
  Locate(8, 25);
  Print("2.  --> Atomic # to start with ");
  Locate(10, 25);
  Print("3.  --> Return to study menu   ");
  FlashBrackets({{6, 24, 27}, {8, 24, 27}, {10, 24, 27}});
  Color(0, 15);
  Locate(15, 25);
  Print("Number of Elements loaded = ");
  PrintNumber(ElementCount);
  SelectionPrompt();
  BottomPrompts();
}

void DrawRandomQuestion() {
  ClearView();
  ScreenHeader();
  BottomPrompts();
  MenuChirp();
  Locate(10, 24);
  Print(kTitle);
  Locate(13, 26);
  Print("Study another element? ( Y / N )");
  Locate(15, 29);
  Print("Random Study Function");
  Locate(17, 25);
  Print("Select the option you desire.");
  FlashBrackets({{13, 50, 52}, {13, 54, 56}});
  Color(0, 15);
}

enum class RangeOutcome { Chosen, Refused };

// One pass of the range questions: both numbers asked and checked.
RangeOutcome AskRange() {
  MenuChirp();
  // Cleared before asking, so that an earlier range cannot survive a pass that is refused or left
  // half-way.
  RangeLow = 0;
  RangeHigh = 0;
  ClearView();
  ScreenHeader();
  Color(0, 15);
  Locate(10, 18);
  Print("Select the lowest atomic number wish to study.");
  Locate(8, 21);
  Print("There are currently ");
  PrintNumber(ElementCount);
  Print(" elements loaded.");
  Locate(3, 25);
  Print(kTitle);
  Locate(14, 38);
  RangeLow = InputNumber();
  // The low end must leave room for a higher one: with 100 elements loaded, 99 is accepted and 100
  // is refused.
  if (RangeLow < 1 || RangeLow >= ElementCount) return RangeOutcome::Refused;
  MenuChirp();
  Locate(16, 18);
  Print("Select highest atomic number you wish to study.");
  Locate(18, 23);
  Print("Select a number between");
  PrintNumber(RangeLow + 1);
  Print("and");
  PrintNumber(ElementCount);
  Locate(19, 21);
  Print(std::string(38, '~'));
  Locate(20, 38);
  RangeHigh = InputNumber();
  // Has to come before the checks below, where 0 would be refused as lower than RangeLow. It
  // counts as Chosen only so that SelectRange stops asking; its callers see the zero and leave.
  if (RangeHigh == 0) return RangeOutcome::Chosen;  // left without a range
  if (RangeHigh < RangeLow || RangeHigh > ElementCount || RangeHigh == RangeLow) {
    return RangeOutcome::Refused;
  }
  return RangeOutcome::Chosen;
}

}  // namespace

void StudyMenu() {
  RunMenu(
      [] {
        StartNumber = 1;  // each showing of the study menu starts the runs from #1 again
        DrawStudyMenu();
      },
      "3", {{"1", SequentialMenu}, {"2", RandomStudy}});
}

void SequentialMenu() {
  for (;;) {
    DrawSequentialMenu();
    for (;;) {
      const std::string key = InKey();
      // Returning after the run leads back to the study menu, not to this one.
      if (key == "1") return SequentialStudy();
      if (key == "2") return StartNumberScreen();
      if (key == "3" || key == kEscKey) return;
      if (key == kF10Key) {
        ExitDialog();
        Color(0, 15);
        // Leaves only the key loop; the outer loop then draws the menu again over the exit dialog.
        break;
      }
    }
  }
}

void StartNumberScreen() {
  for (;;) {
    ClearView();
    ScreenHeader();
    MenuChirp();
    EnterOrSelectionPrompt();
    Locate(8, 15);
    Print("Set the number to begin the sequential study from.");
    Locate(14, 38);
    const std::string entry = InputText();
    // Enter alone goes back to the study menu without starting a run.
    if (entry.empty()) return;
    StartNumber = float(ReadNumber(entry));
    // Only a start beyond the table is refused. An entry of 0 is let through, and the run then
    // begins at position 1, as no position lies below the start.
    if (StartNumber > ElementCount) {
      DataEntryError();
      continue;
    }
    return SequentialStudy();
  }
}

void SequentialStudy() {
restart:
  for (float index = 1; index <= ElementCount; index = index + 1) {
    // With StartNumber at 5, positions 1 to 4 are passed over and are neither recorded nor drawn.
    if (index < StartNumber) continue;
    record::Shown(RecordedElement(index), "sequential");
    DrawElement(index);
    BottomPrompts();
    Color(0, 15);
    Locate(23, 17);
    Print("[C]ontinue with study or  [R]eturn to study menu.");
    FlashBrackets({{23, 17, 19}, {23, 43, 45}});
    Color(0, 15);
    for (;;) {
      const std::string key = InKey();
      // Leaves the key loop only, so the for loop moves on to the next element. After the last one
      // the function returns to its caller.
      if (key == "C" || key == "c") break;
      if (key == "R" || key == "r" || key == kEscKey) return;
      if (key == kF10Key) {
        ExitDialog();
        Color(0, 15);
        goto restart;  // the run starts over from its first element
      }
    }
  }
}

void RandomStudy() {
  SelectRange();
  if (RangeLow == 0 || RangeHigh == 0) return;
  for (;;) {
    // Picks are independent of each other, so the same element may come up again.
    const float pick = RandomPick();
    record::Shown(RecordedElement(pick), "random");
    ShowElement(pick);
    DrawRandomQuestion();
    for (bool another = false; !another;) {
      const std::string key = InKey();
      if (key == "Y" || key == "y") {
        // Ends the polling, and the outer loop picks another element. F10 with the learner staying
        // only redraws the question, without a new pick.
        another = true;
      } else if (key == "N" || key == "n" || key == kEscKey) {
        return;
      } else if (key == kF10Key) {
        ExitDialog();
        Color(0, 15);
        DrawRandomQuestion();
      }
    }
  }
}

void SelectRange() {
  for (;;) {
    if (AskRange() == RangeOutcome::Chosen) return;
    // The error screen: Escape leaves without a range, any other key asks again.
    DrawDataEntryError();
    const std::string key = WaitKey();
    if (key == kEscKey) {
      // A refused entry can still be in RangeHigh, for example a number above the count, so it is
      // cleared to tell the callers that there is no range.
      RangeHigh = 0;
      return;
    }
    if (key == kF10Key) {
      ExitDialog();
      Color(0, 15);
    }
  }
}

float RandomPick() {
  // Seeded before every pick from the time of day in hundredths of a second.
  const auto seed = uint32_t(std::lround(double(Timer()) * 100));
  // The generator lives for one pick only; the time of day alone decides the result.
  std::mt19937 generator(seed);
  // Dropping 8 of the 32 bits leaves 24, and 16777216 is 2 to the power 24, so r stays below 1
  // even for the largest value.
  const double r = double(generator() >> 8) / 16777216.0;  // uniform in [0, 1)
  const double low = RangeLow, high = RangeHigh;
  // For the range 3 to 7 this is floor(5 * r + 3): r = 0 gives 3 and r = 0.99 gives 7, so both
  // ends can be drawn. It relies on r staying below 1, since 1 would give 8.
  return float(std::floor((high - low + 1) * r + low));
}
