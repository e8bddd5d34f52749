#include "start/settings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace start {

const std::vector<Setting>& Settings() {
  static const std::vector<Setting> settings = {
      {"TESSIVAR_ADAPTER",
       {"vga", "vga-mono", "ega", "ega-mono", "cga", "mono", "hercules", "cga+mono", "ega+mono",
        "vga+mono"},
       "the PC's display adapter"},
      {"TESSIVAR_FRONTEND", {"terminal", "window"}, "where the screen is shown"},
      {"TESSIVAR_BLINK", {"on", "off"}, "off: blinking text shown steadily, a steady cursor"},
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

bool CheckSettings(std::string& error) {
  for (const Setting& s : Settings()) {
    const char* value = std::getenv(s.name);
    if (s.choices.empty() || value == nullptr || *value == '\0') continue;
    if (std::any_of(s.choices.begin(), s.choices.end(),
                    [&](const char* c) { return std::strcmp(c, value) == 0; })) {
      continue;
    }
    std::string choices;
    for (size_t i = 0; i < s.choices.size(); ++i) {
      choices += (i == 0                      ? ""
                  : i + 1 == s.choices.size() ? " or "
                                              : ", ") +
                 std::string(s.choices[i]);
    }
    error = "tessivar: " + std::string(s.name) + "=" + Printable(value) + " is not a choice; use " +
            choices;
    return false;
  }
  return true;
}


}  // namespace start
