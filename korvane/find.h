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
// A typed name (normalised) is the recorded one, in either of the spellings IUPAC accepts
// (Aluminium and Aluminum, Caesium and Cesium, Sulfur and Sulphur), whichever is recorded.
bool SameElementName(const std::string& typed, const std::string& recorded);
