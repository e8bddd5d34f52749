// Every setting Tessivar reads from the environment, in one table: its name, its choices
// (where it has a fixed set; the first is the default) and a line of help. Where each is
// read, it is read as its layer needs; here they are checked, all at once, before a program
// starts, and the help, the manual page and the README are checked against this table.
#pragma once

#include <string>
#include <vector>

#include "record/printable.h"

namespace start {

struct Setting {
  const char* name;
  std::vector<const char*> choices;  // none: a path or a name of its own
  const char* help;
};

const std::vector<Setting>& Settings();

// False, and "tessivar: NAME=value is not a choice; use a, b or c", for the first setting
// whose value is not one of its choices (unset or empty is its default).
bool CheckSettings(std::string& error);

using record::Printable;

}  // namespace start
