/*
 * Reads the element CSV into records and turns records into the plain element file.
 * ReadElementSource hands each data line to SplitCsv and stores the fields by position;
 * PlainElementFile writes them out in another order, passing each through Item for CP437. Apart
 * from the atomic number, values stay text throughout, so a weight or density keeps its digits as
 * typed.
 */
#include "shipped/element_source.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "pc/cp437.h"

std::vector<std::string> SplitCsv(const std::string& line) {
  // Starting with one empty field means a,"b,c", gives three: a, then b,c and an empty last one.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // A doubled quote must be tested before the closing one, or it would end the quoted part.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else if (c != '\r') {
      fields.back() += c;
    }
  }
  return fields;
}

std::vector<ElementRecord> ReadElementSource(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<ElementRecord> records;
  std::string line;
  bool header = true;
  for (int number = 1; std::getline(in, line); ++number) {
    // Skipped lines still raise number, so an error names the true line of the file.
    if (line.empty() || line[0] == '#') continue;
    if (header) {
      header = false;
      continue;
    }
    const std::vector<std::string> f = SplitCsv(line);
    if (f.size() != 11) {
      throw std::runtime_error(path + ":" + std::to_string(number) + ": expected 11 fields");
    }
    ElementRecord r;
    r.number = std::stoi(f[0]);
    r.symbol = f[1];
    r.name = f[2];
    r.atomic_weight = f[3];
    r.valence = f[4];
    r.density = f[5];
    r.melting_point = f[6];
    r.boiling_point = f[7];
    // "2-8-1" fills the first three shells and leaves the other four empty.
    std::stringstream shells(f[8]);
    std::string count;
    for (size_t s = 0; s < r.shells.size() && std::getline(shells, count, '-'); ++s)
      r.shells[s] = count;
    r.category = f[9];
    r.subtitle = f[10];
    records.push_back(r);
  }
  return records;
}

namespace {

std::string Item(const std::string& utf8) {
  std::string bytes;
  if (!pc::Cp437FromUtf8(utf8, bytes)) {
    throw std::runtime_error("no CP437 form for \"" + utf8 + "\"");
  }
  return bytes.find(',') != std::string::npos ? "\"" + bytes + "\"" : bytes;
}

}  // namespace

std::string PlainElementFile(const std::vector<ElementRecord>& records) {
  std::string out;
  for (const ElementRecord& r : records) {
    const std::string items[] = {
        r.subtitle,      r.boiling_point, r.melting_point,          r.density, r.valence,
        r.atomic_weight, r.symbol,        std::to_string(r.number), r.name};
    for (const std::string& item : items) out += Item(item) + ",";
    // Seven shells follow the nine items above, empty ones included, which keeps the count at
    // sixteen; the last takes no comma.
    for (size_t s = 0; s < r.shells.size(); ++s)
      out += Item(r.shells[s]) + (s + 1 < r.shells.size() ? "," : "");
    out += "\r\n";
  }
  return out;
}
