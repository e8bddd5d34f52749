// Looking an element up by its name, atomic number or symbol.
#pragma once

#include <string>

void FindMenu();  // returns to the main menu
void FindByName();
void FindByNumber();
void FindBySymbol();
void NotFoundMessage();
// The four choices that the find menu and the quiz menu share, with their brackets and the
// selection prompt.
void WriteDataChoices();
// First character upper case, the others lower case (ASCII letters only). Not for "".
void NormaliseName(std::string& text);
