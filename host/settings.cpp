/*
 * Keeps the table of environment settings and checks values against it. CheckSettings goes through
 * the whole table, while Choice reads one setting for a caller that must list the same choices in
 * the same order. Both find the value with ChoiceOf and word a refusal with Refusal, which passes
 * the user's value through Printable so that control bytes in it cannot reach the terminal raw.
 */
#include "host/settings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace host {

const std::vector<Setting>& Settings() {
  // The order of choices is part of the contract: Choice returns a position in this list, and
  // position 0 is also what an unset variable gives. Reordering a list means changing its readers
  // too, or Choice throws.
  static const std::vector<Setting> settings = {
      {"TESSIVAR_ADAPTER",
       {"vga", "vga-mono", "ega", "ega-mono", "cga", "mono", "hercules", "cga+mono", "ega+mono",
        "vga+mono"},
       "the PC's display adapter"},
      {"TESSIVAR_FRONTEND", {"terminal", "window"}, "where the screen is shown"},
      {"TESSIVAR_BLINK",
       {"on", "off"},
       "off: blinking text steady, a steady cursor, stars held still"},
      {"TESSIVAR_PALETTE", {"vga", "contrast"}, "contrast: every text cell at 4.5 : 1 or more"},
      {"TESSIVAR_PICTURES", {"auto", "text", "blocks"}, "in the terminal: how a picture is shown"},
      {"TESSIVAR_SCALING", {"integer", "smooth"}, "in the window: how the screen is scaled"},
      {"TESSIVAR_FONT", {}, "in the window: a PSF font of 8-pixel-wide cells"},
      {"TESSIVAR_SCREENSHOT", {}, "in the window: the PNG file SIGUSR1 writes the screen to"},
      {"TESSIVAR_RECORD", {}, "the learner's record: a file, or off"},
      {"TESSIVAR_QUIZ", {"random", "review"}, "review: the quiz asks by the learner's memory"},
      {"TMPDIR", {}, "where each run's private working folder is made"},
  };
  return settings;
}

namespace {

// "tessivar: NAME=value is not a choice; use a, b or c".
std::string Refusal(const Setting& s, const char* value) {
  std::string choices;
  for (size_t i = 0; i < s.choices.size(); ++i) {
    // The last choice is joined with "or", the ones between with commas: "auto, text or blocks",
    // but "on or off" for two.
    choices += (i == 0                      ? ""
                : i + 1 == s.choices.size() ? " or "
                                            : ", ") +
               std::string(s.choices[i]);
  }
  return "tessivar: " + std::string(s.name) + "=" + Printable(value) + " is not a choice; use " +
         choices;
}

// The index of the setting's value among its choices: 0 unset or empty, -1 none of them.
int ChoiceOf(const Setting& s) {
  const char* value = std::getenv(s.name);
  if (value == nullptr || *value == '\0') return 0;
  for (size_t i = 0; i < s.choices.size(); ++i) {
    // The match is exact, case included: "VGA" is refused where "vga" is a choice.
    if (std::strcmp(s.choices[i], value) == 0) return int(i);
  }
  return -1;
}

}  // namespace

bool CheckSettings(std::string& error) {
  for (const Setting& s : Settings()) {
    // Settings with no choices must be passed over first: ChoiceOf would give -1 for any path set
    // in them.
    if (s.choices.empty() || ChoiceOf(s) >= 0) continue;
    // getenv cannot give null here, as ChoiceOf returns 0 for an unset variable.
    error = Refusal(s, std::getenv(s.name));
    return false;
  }
  return true;
}

int Choice(const char* name, std::initializer_list<const char*> handled, std::string& error) {
  const auto named = std::find_if(Settings().begin(), Settings().end(), [name](const Setting& s) {
    return std::strcmp(s.name, name) == 0;
  });
  // The sizes are compared before std::equal, which is given no end for the table's list and would
  // otherwise run past a shorter one.
  const bool same = named != Settings().end() && named->choices.size() == handled.size() &&
                    std::equal(handled.begin(), handled.end(), named->choices.begin(),
                               [](const char* a, const char* b) { return std::strcmp(a, b) == 0; });
  if (!same) {
    throw std::logic_error(std::string("the reader of ") + name +
                           " handles other choices than the settings' table offers");
  }
  const int choice = ChoiceOf(*named);
  if (choice < 0) error = Refusal(*named, std::getenv(name));
  return choice;
}

namespace {

// How many bytes the UTF-8 character at `i` takes, or 0 where no valid one starts there (a
// stray continuation byte, an overlong form, a surrogate, a cut sequence).
size_t CharacterLength(const std::string& text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = byte(i);
  if (c < 0x80) return 1;
  size_t length = 0;
  // Only the second byte ever has narrower bounds. E0 80 80 fails because 80 is below A0, and ED
  // A0 80, which would be the surrogate U+D800, because A0 is above 9F.
  unsigned char low = 0x80, high = 0xBF;  // the bounds of the byte after the first
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    if (c == 0xE0) low = 0xA0;   // below: overlong
    if (c == 0xED) high = 0x9F;  // above: surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    if (c == 0xF0) low = 0x90;   // below: overlong
    if (c == 0xF4) high = 0x8F;  // above: past U+10FFFF
  }
  // The length is checked before the loop, so no byte past the end of the text is read.
  if (length == 0 || i + length > text.size()) return 0;
  // The step puts the bounds back to 80-BF for the third and fourth bytes.
  for (size_t k = 1; k < length; ++k, low = 0x80, high = 0xBF) {
    if (byte(i + k) < low || byte(i + k) > high) return 0;
  }
  return length;
}

}  // namespace

std::string Printable(const std::string& text) {
  constexpr size_t kMost = 120;
  std::string out;
  size_t i = 0;
  // The limit counts bytes written, not read, and is tested before each character, so a character
  // is never split and the result may run slightly over: 119 bytes and then an escape make 123.
  while (i < text.size() && out.size() < kMost) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const size_t length = CharacterLength(text, i);
    // C1 controls are two bytes in UTF-8, C2 80 to C2 9F. They are shown as one escape of the
    // second byte: C2 9B becomes \x9B.
    const bool c1 = c == 0xC2 && length == 2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    if (length == 0 || c < 0x20 || c == 0x7F || c1) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c1 ? unsigned(text[i + 1] & 0xFF) : c);
      out += escaped;
      // After an invalid byte only that byte is skipped, so the next is judged afresh: E2 41
      // becomes \xE2A.
      i += c1 ? 2 : 1;
    } else {
      out.append(text, i, length);
      i += length;
    }
  }
  // Text left over means it was cut; the number is the length of the whole text, not of the rest.
  if (i < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

}  // namespace host
