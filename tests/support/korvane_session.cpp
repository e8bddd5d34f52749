/*
 * Scripts the keys that bring a headless run to a menu, and makes tone lists and table data for
 * tests. The find and study scripts go through the main menu themselves, so a test calls just one
 * of the three.
 */
#include "tests/support/korvane_session.h"

#include "korvane/cipher_settings.h"
#include "korvane/element_table.h"
#include "pc/machine.h"

namespace testing_support {

void ToMainMenu(host::HeadlessHost& host) {
  host.WaitFor("Press any key to continue...").Key(host::KeyWord('x'));
  host.WaitFor("Beep Sounds are");
}

// Indexes count from 0: with 3 tones recorded, `from` 2 gives the last one and `from` 3 an empty
// list.
std::vector<std::pair<double, double>> TonesFrom(const host::HeadlessHost& host, size_t from) {
  std::vector<std::pair<double, double>> tones;
  for (size_t i = from; i < host.tones().size(); ++i) {
    tones.emplace_back(host.tones()[i].hz, host.tones()[i].ticks);
  }
  return tones;
}

const std::vector<std::pair<double, double>>& MenuChirpTones() {
  static const std::vector<std::pair<double, double>> tones = {{2500, 0.7}, {3000, 1}};
  return tones;
}

const std::vector<std::pair<double, double>>& FiveChirpTones() {
  static const std::vector<std::pair<double, double>> tones = [] {
    std::vector<std::pair<double, double>> t;
    for (int i = 0; i < 5; ++i) {
      t.emplace_back(5000, 1);
      t.emplace_back(3000, 1);
    }
    return t;
  }();
  return tones;
}

std::string FixtureTable(const std::vector<FixtureElement>& elements) {
  std::string out;
  for (const FixtureElement& e : elements) {
    // The quotes keep the comma of "+1, -1" inside one field; name and symbol go in unquoted, so a
    // comma in either would shift the later fields.
    out += "Subtitle of " + e.name + ",100 K,50 K,1 g/cm3,\"+1, -1\",1.5," + e.symbol + "," +
           std::to_string(e.number) + "," + e.name + ",2,8,,,,,\r\n";
  }
  return out;
}

std::string Enciphered(const std::string& plain) {
  TempDir dir;
  dir.Write("scratch.chm", plain);
  host::HeadlessHost host;
  pc::Machine machine(host, pc::AdapterKind::Vga);
  machine.dos().SetDirectory(dir.path());
  // The caller's current machine, or null if there is none, is put back before the local one is
  // destroyed.
  pc::Machine* previous = pc::HasCurrentMachine() ? &pc::Pc() : nullptr;
  pc::SetCurrentMachine(&machine);
  CipherFile("scratch.chm", kCipherKeyText);
  pc::SetCurrentMachine(previous);
  return dir.Read("scratch.chm");
}

void ToFindMenu(host::HeadlessHost& host) {
  ToMainMenu(host);
  host.Type("2").WaitFor("Find Data by:");
}

void ToStudyMenu(host::HeadlessHost& host) {
  ToMainMenu(host);
  host.Type("1").WaitFor("Sequential Study");
}

}  // namespace testing_support
