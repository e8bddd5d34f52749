// The text-mode runtime the system is written in: cursor and colours, writes with the wrap
// rule, the number format, number reading, typed entry, the non-waiting key read, tones, the
// time of day and empty counts. It works on the virtual PC's video memory, keyboard buffer,
// speaker and clock, and knows nothing of the terminal beneath them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace console {

// An error the runtime raises, by its error number (53 file not found, 62 input past end of
// file, 5 illegal function call, ...). The program's error trap receives it.
struct RuntimeError {
  int number;
};

// --- screen ---
void Locate(int row, int col);  // rows 1 to 25, columns 1 to 80
void ShowCursor(bool visible);
int CursorRow();
int CursorCol();
// Foreground 0 to 31 (16 and up blink), background 0 to 15 (only the low three bits show).
void Color(int foreground, int background);
uint8_t CurrentAttribute();
uint8_t AttributeOf(int foreground, int background);
void Print(std::string_view text);           // at the cursor, by the wrap rule
void PrintLine(std::string_view text = "");  // the same, then a line end
void PrintNumber(float value);               // in the number format
void NewLine();
void ClearView();    // rows 1 to 24 in the current colours; row 25 stays
void ClearScreen();  // all 25 rows
void TextMode();     // back to the 80 x 25 text screen after a picture

// --- numbers ---
// " 8 ", "-2.5 ": a blank or minus sign, the value in its shortest form, a blank.
std::string FormatNumber(float value);
struct NumberPrefix {
  double value = 0;
  size_t length = 0;  // characters up to the end of the number (0: none)
  bool overflow = false;
};
NumberPrefix ReadNumberPrefix(std::string_view text);
double ReadNumber(std::string_view text);  // the leading number of a text; 0 when none

// --- typed entry ---
std::string InputText();  // "? ", one line, the text rules, "Redo from start"
float InputNumber();      // the same for a number
// What an entry line gives; nullopt when it must be asked again.
std::optional<std::string> ParseTextEntry(std::string_view line);
std::optional<float> ParseNumberEntry(std::string_view line);
constexpr size_t kMaxEntryLength = 255;

// --- keyboard ---
// "" when no key is waiting; one character; or "\0" and the scan code for an extended key.
std::string InKey();
std::optional<uint16_t> InKeyWord();  // the same, as the BIOS word
std::string KeyText(uint16_t word);

// --- sound and time ---
void Sound(double hz, double ticks);
float Timer();               // seconds since midnight, with hundredths
std::string DateText();      // "mm-dd-yyyy"
void EmptyCount(int limit);  // counts from 1 to `limit` with no other work

// --- sequential files (channels 1 to 15) ---
// The error number of a DOS critical error code: 70 write-protected, 68 unknown unit, 71 not
// ready, 72 unknown media, 27 out of paper, 25 write fault, 57 the other device errors.
int CriticalErrorNumber(uint8_t code);
void OpenForInput(std::string_view name, int channel);
void Rewind(int channel);  // back to the first byte
bool Eof(int channel);
std::string InputItem(int channel);
float InputNumberItem(int channel);
void CloseAll();
void Kill(std::string_view name);

// Forgets all runtime state (colours, files); a program calls it once at start.
void ResetRuntime();

}  // namespace console
