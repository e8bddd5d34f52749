// Every setting Tessivar reads from the environment, in one table: its name, its choices
// (where it has a fixed set; the first is the default) and a line of help. Each layer reads
// the settings it needs through Choice, which holds it to the table's choices; here they are
// checked, all at once, before a program starts, and the help, the manual page and the guide
// are checked against this table.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace host {

struct Setting {
  const char* name;
  std::vector<const char*> choices;  // none: a path or a name of its own
  const char* help;
};

const std::vector<Setting>& Settings();

// False, and "tessivar: NAME=value is not a choice; use a, b or c", for the first setting
// whose value is not one of its choices (unset or empty is its default).
bool CheckSettings(std::string& error);

// Which of `handled` the setting `name` is: its index, 0 (the default) where it is unset or
// empty; -1, with `error` as CheckSettings says it, for a value that is none of them.
// `handled` are the setting's choices as the table has them, in its order: a reader handles
// every choice the table offers and no other, or it throws std::logic_error (a fault of the
// code, which every test that reaches the reader shows).
int Choice(const char* name, std::initializer_list<const char*> handled, std::string& error);

// `text` as it may be shown on a terminal: control characters (C0, DEL and C1) and bytes that
// are not UTF-8 written as \xNN, and cut after 120 bytes with how long it was.
std::string Printable(const std::string& text);

}  // namespace host
