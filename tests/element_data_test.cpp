// The shipped element data: every element, checked against PubChem's table, and the shipped
// Table1bk.chm read back by the program's own loader.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>

#include "console/console.h"
#include "korvane/element_table.h"
#include "korvane/error_trap.h"
#include "korvane/find.h"
#include "pc/cp437.h"
#include "shipped/element_source.h"
#include "tests/support/korvane_session.h"

using namespace testing_support;

namespace {

// Checks the element source CSV against the limits the program sets, against a reference table,
// and against what the program loads from the enciphered shipped file. ReadElementSource gives the
// records to the three tests, and ReadReference turns the reference CSV into one map per row.
// Records and reference rows are paired by position, so both files have to stay in order of atomic
// number. The last test runs the loader inside a Session and then reads the global ElementTable,
// whose first element is at index 1.
const std::string kSource = std::string(TESSIVAR_SOURCE_DIR) + "/shipped/elements.csv";
const std::string kReference =
    std::string(TESSIVAR_SOURCE_DIR) + "/shipped/reference/pubchem_elements.csv";

// Fields are keyed by the names in the header line, so column order does not matter. A row shorter
// than the header lacks the later keys, and looking one up with operator[] then gives an empty
// string, which the tests take as no value given.
std::vector<std::map<std::string, std::string>> ReadReference() {
  std::ifstream in(kReference);
  std::string line;
  std::getline(in, line);
  const std::vector<std::string> header = SplitCsv(line);
  std::vector<std::map<std::string, std::string>> rows;
  while (std::getline(in, line)) {
    const std::vector<std::string> fields = SplitCsv(line);
    std::map<std::string, std::string> row;
    for (size_t i = 0; i < header.size() && i < fields.size(); ++i) row[header[i]] = fields[i];
    rows.push_back(row);
  }
  return rows;
}

// The kelvin value of "1538 °C (1811 K)", or NAN for "unknown".
double Kelvin(const std::string& text) {
  const size_t open = text.find('(');
  // A text without a bracket gives NAN as well. NAN fails the comparison in Near, so such a text
  // cannot pass for agreement.
  if (text == "unknown" || open == std::string::npos) return NAN;
  // stod stops at the blank before the K, so "1811 K)" gives 1811.
  return std::stod(text.substr(open + 1));
}

// The larger allowance counts. With 5 and 0.02, a reference of 100 K allows 5 K either way and one
// of 1811 K allows 36.22 K.
bool Near(double ours, double theirs, double absolute, double relative) {
  return std::fabs(ours - theirs) <= std::max(absolute, relative * std::fabs(theirs));
}

TEST(ShippedData, EveryElementInTheFormTheProgramNeeds) {
  const std::vector<ElementRecord> records = ReadElementSource(kSource);
  ASSERT_EQ(records.size(), 118u);
  std::set<std::string> symbols;
  for (size_t i = 0; i < records.size(); ++i) {
    const ElementRecord& r = records[i];
    SCOPED_TRACE(r.name);
    // The record at position 25 must be number 26: both later tests rely on this order.
    EXPECT_EQ(r.number, int(i + 1));
    std::string normalised = r.name;
    NormaliseName(normalised);
    EXPECT_EQ(r.name, normalised);  // find-by-name needs this form
    EXPECT_TRUE(symbols.insert(r.symbol).second);
    EXPECT_LE(r.subtitle.size(), 78u);
    EXPECT_FALSE(r.subtitle.empty());
    std::string bytes;
    for (const std::string* value :
         {&r.atomic_weight, &r.valence, &r.density, &r.melting_point, &r.boiling_point}) {
      EXPECT_FALSE(value->empty());
      // The length is measured after conversion, because the degree sign takes two bytes in UTF-8
      // but one byte, and one screen cell, in code page 437.
      ASSERT_TRUE(pc::Cp437FromUtf8(*value, bytes)) << *value;
      EXPECT_LE(bytes.size(), 42u) << *value;  // fits after its label
    }
    int electrons = 0;
    bool gap = false;
    // Shells have to be filled from the front without a hole. Iron's 2, 8, 14 and 2 are followed
    // by three empty ones and add up to 26.
    for (const std::string& shell : r.shells) {
      if (shell.empty()) {
        gap = true;
        continue;
      }
      EXPECT_FALSE(gap) << "a filled shell after an empty one";
      electrons += std::stoi(shell);
    }
    EXPECT_EQ(electrons, r.number);
  }
}

TEST(ShippedData, AgreesWithPubChem) {
  const std::vector<ElementRecord> records = ReadElementSource(kSource);
  const auto reference = ReadReference();
  ASSERT_EQ(reference.size(), records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    const ElementRecord& r = records[i];
    // A copy that is not const, because operator[] on a map may insert the key it is asked for.
    auto ref = reference[i];
    SCOPED_TRACE(r.name);
    EXPECT_EQ(std::to_string(r.number), ref["number"]);
    EXPECT_EQ(r.symbol, ref["symbol"]);
    EXPECT_EQ(r.name, ref["name"]);
    std::string shells;
    for (const std::string& s : r.shells) {
      if (!s.empty()) shells += (shells.empty() ? "" : "-") + s;
    }
    // PubChem's lawrencium has an older configuration; the accepted one ends in 8-3.
    EXPECT_EQ(shells, r.symbol == "Lr" ? "2-8-18-32-32-8-3" : ref["shells"]);
    const double pubchem_mass = std::stod(ref["atomic_mass"]);
    // The opening bracket is cut off before stod, which would throw on it. Bracketed weights may
    // differ by 3 units, the others by one per cent.
    if (r.atomic_weight.front() == '[') {
      EXPECT_NEAR(std::stod(r.atomic_weight.substr(1)), pubchem_mass, 3.0);
    } else {
      EXPECT_TRUE(Near(std::stod(r.atomic_weight), pubchem_mass, 0, 0.01)) << r.atomic_weight;
    }
    for (const auto& [ours, key] :
         {std::pair{&r.melting_point, "melt_K"}, {&r.boiling_point, "boil_K"}}) {
      // This branch also keeps stod away from an empty string, on which it throws.
      if (ref[key].empty()) {
        EXPECT_EQ(*ours, "unknown");
      } else {
        EXPECT_TRUE(Near(Kelvin(*ours), std::stod(ref[key]), 5, 0.02)) << *ours;
      }
    }
    if (ref["density"].empty()) {
      EXPECT_EQ(r.density, "unknown");
    } else {
      const bool per_litre = r.density.find(" g/L") != std::string::npos;
      // 1 g/cm3 is 1000 g/L, so a value per litre is divided by 1000 before it is compared.
      const double value = std::stod(r.density) / (per_litre ? 1000 : 1);
      EXPECT_TRUE(Near(value, std::stod(ref["density"]), 0, 0.01)) << r.density;
      // Gases at room temperature are given per litre.
      static const std::set<std::string> kGases = {"H",  "He", "N",  "O",  "F", "Ne",
                                                   "Cl", "Ar", "Kr", "Xe", "Rn"};
      EXPECT_EQ(per_litre, kGases.count(r.symbol) == 1);
    }
  }
}

TEST(ShippedData, TheShippedFileLoadsEveryRecord) {
  Session s;
  s.AddShippedFiles();
  const std::vector<ElementRecord> records = ReadElementSource(kSource);
  // The count is returned as the exit code, so exited(118) shows both that the run ended by itself
  // and that 118 records were loaded.
  RunResult run = s.Run([] {
    console::ResetRuntime();
    ArmErrorTrap();
    LoadElementTable();
    return int(ElementCount);
  });
  ASSERT_TRUE(run.exited(118)) << run.message;
  const ElementColumns& t = ElementTable;
  // Only the melting and boiling points go through this, since their degree sign is a different
  // byte sequence in the two encodings.
  auto cp437 = [](const std::string& utf8) {
    std::string bytes;
    pc::Cp437FromUtf8(utf8, bytes);
    return bytes;
  };
  for (const ElementRecord& r : records) {
    const size_t i = size_t(r.number);
    EXPECT_EQ(t.Name[i], r.name);
    EXPECT_EQ(t.Symbol[i], r.symbol);
    EXPECT_EQ(t.AtomicNumber[i], float(r.number));
    EXPECT_EQ(t.AtomicWeight[i], r.atomic_weight);
    EXPECT_EQ(t.Valence[i], r.valence);
    EXPECT_EQ(t.Density[i], r.density);
    EXPECT_EQ(t.MeltingPoint[i], cp437(r.melting_point));
    EXPECT_EQ(t.BoilingPoint[i], cp437(r.boiling_point));
    EXPECT_EQ(t.Subtitle[i], r.subtitle);
    EXPECT_EQ(t.ShellK[i], r.shells[0]);
    EXPECT_EQ(t.ShellQ[i], r.shells[6]);
  }
  // The literal is split after F8 because C is a hex digit and would be taken into the escape.
  EXPECT_EQ(t.MeltingPoint[26],
            "1538 \xF8"
            "C (1811 K)");  // the degree sign is F8h
  // The shipped file is enciphered: no name shows in it as plain text.
  EXPECT_EQ(s.dir.Read("Table1bk.chm").find("Hydrogen"), std::string::npos);
}

}  // namespace
