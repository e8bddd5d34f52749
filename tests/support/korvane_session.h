// Helpers for whole KORVANE runs on the headless host.
#pragma once

#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "tests/support/session.h"

namespace testing_support {

// Scripts the way from the start to the main menu: past the credits with a key.
void ToMainMenu(host::HeadlessHost& host);
// The same, then the find menu (main menu 2) or the study menu (main menu 1).
void ToFindMenu(host::HeadlessHost& host);
void ToStudyMenu(host::HeadlessHost& host);

// The tones recorded from index `from` on, as (Hz, ticks) pairs.
std::vector<std::pair<double, double>> TonesFrom(const host::HeadlessHost& host, size_t from);

// The MenuChirp pattern.
const std::vector<std::pair<double, double>>& MenuChirpTones();
const std::vector<std::pair<double, double>>& FiveChirpTones();

// A plain element file of `count` records with the given names, symbols and numbers.
struct FixtureElement {
  std::string name, symbol;
  int number;
};
std::string FixtureTable(const std::vector<FixtureElement>& elements);
// Enciphers a plain element file the way the shipped one is (on a scratch machine).
std::string Enciphered(const std::string& plain);

}  // namespace testing_support
