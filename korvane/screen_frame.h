// The pieces every screen of KORVANE is built from: header, bottom prompts, the status line
// with its running clock, the choice prompts, the flashing brackets, the tone patterns and
// the data-entry error screen.
#pragma once

#include <initializer_list>
#include <string>

// "ON" or "OFF"; empty until the main menu first shows. Every tone is skipped at "OFF".
extern std::string BeepSetting;

// The keys as the key read gives them.
inline const std::string kEscKey = "\x1b";
inline const std::string kEnterKey = "\r";
inline const std::string kF10Key = std::string("\0D", 2);

void ScreenHeader();
void BottomPrompts();
void StatusLine(int clock_flag);  // 1 starts the screen clock, 0 stops it
void ScreenClock(int row, int col, int attribute, int flag);
float CentreColumn(const std::string& text);
void PressAnyKey();
void PressAnyKeyPrompt();
void SelectionPrompt();
void EnterOrSelectionPrompt();
void MenuChirp();
void FiveChirps();
void LowBuzz();
// `times` turns of `outer_hz`, `inner_hz` and `outer_hz` again (for `outer_ticks`,
// `inner_ticks` and `outer_ticks`), each turn followed by an empty count of `pause` (0: none);
// whatever the beep setting (the callers ask it).
void Trill(int times, double outer_hz, double outer_ticks, double inner_hz, double inner_ticks,
           int pause);
void DataEntryError();
// The data-entry error screen up to its press-any-key line (the type-ahead emptied); the
// caller reads the key.
void DrawDataEntryError();

// A tone, unless the beeps are off.
void Beep(double hz, double ticks);
// Reads keys without waiting until one arrives, and returns it.
std::string WaitKey();
// A float used as an index or a column: rounded to nearest, halves to even.
int ToInt(float value);
void LocateAt(float row, float col);
// The cursor to the centring column of a text from the element data; a text too long to be
// centred (more than 78 characters) starts in column 1 instead of the column 0 that
// CentreColumn would give.
void LocateCentred(int row, const std::string& text);

// "[" and "]" in blinking black on grey over the cells before and after each choice.
struct BracketPair {
  int row, open_col, close_col;
};
void FlashBrackets(std::initializer_list<BracketPair> pairs);
