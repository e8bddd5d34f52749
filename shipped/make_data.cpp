// Makes the shipped data files from the project's sources: Table1bk.chm, the element records
// enciphered with the program's own CipherFile, ELMNT.PCL with its six pictures, and
// elements.json, the periodic table's cells for the web page's text alternative.
//
//   tessivar-make-data <elements.csv> <output folder>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "host/headless/headless_host.h"
#include "korvane/cipher_settings.h"
#include "korvane/element_table.h"
#include "pc/machine.h"
#include "shipped/element_source.h"
#include "shipped/pcx_writer.h"
#include "shipped/picture_art.h"
#include "shipped/picture_text.h"

namespace {

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

// The plain records, enciphered in place by CipherFile on a virtual PC in that folder.
void MakeProtectedCopy(const std::vector<ElementRecord>& records, const std::string& folder) {
  WriteFile(folder + "/" + kProtectedCopy, PlainElementFile(records));
  host::HeadlessHost host;
  pc::Machine machine(host, pc::AdapterKind::Vga);
  machine.dos().SetDirectory(folder);
  pc::SetCurrentMachine(&machine);
  CipherFile(kProtectedCopy, kCipherKeyText);
  pc::SetCurrentMachine(nullptr);
  if (CipherFileError != 0) throw std::runtime_error("CipherFile failed");
}

void MakePictureLibrary(const std::vector<ElementRecord>& records, const std::string& folder) {
  const auto colour = PicturePalette(16), mono = PicturePalette(2);
  // Each picture with its text rendition (the same name, .TXT), for terminals without pixels.
  WriteFile(folder + "/ELMNT.PCL",
            PictureLibraryFile({
                {"ELEMENTE.PCX", EncodePcx(DrawTitlePicture(350, 16), 4, colour)},
                {"ELEMENTM.PCX", EncodePcx(DrawTitlePicture(350, 2), 1, mono)},
                {"ELEMENTC.PCX", EncodePcx(DrawTitlePicture(200, 2), 1, mono)},
                {"PTABLEEG.PCX", EncodePcx(DrawPeriodicTable(350, 16, records), 4, colour)},
                {"PTABLEMG.PCX", EncodePcx(DrawPeriodicTable(350, 2, records), 1, mono)},
                {"PTABLECG.PCX", EncodePcx(DrawPeriodicTable(200, 2, records), 1, mono)},
                {"ELEMENTE.TXT", TitleText(350, 16).Bytes()},
                {"ELEMENTM.TXT", TitleText(350, 2).Bytes()},
                {"ELEMENTC.TXT", TitleText(200, 2).Bytes()},
                {"PTABLEEG.TXT", PeriodicTableText(350, 16, records).Bytes()},
                {"PTABLEMG.TXT", PeriodicTableText(350, 2, records).Bytes()},
                {"PTABLECG.TXT", PeriodicTableText(200, 2, records).Bytes()},
            }));
}

std::string JsonText(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (static_cast<unsigned char>(c) >= 0x20) out += c;
  }
  return out + "\"";
}

// Each element where the picture puts it (row 0 to 6 the periods, 7 and 8 the lanthanides
// and actinides; column 0 to 17 the groups), with its family as the legend names it.
void MakeTableCells(const std::vector<ElementRecord>& records, const std::string& folder) {
  std::string json = "[\n";
  for (const ElementRecord& r : records) {
    int row = 0, col = 0;
    if (!TablePosition(r.number, row, col)) throw std::runtime_error("no place for " + r.name);
    std::string family = r.category;
    for (const auto& [category, label] : FamilyLabels()) {
      if (category == r.category) family = label;
    }
    json += std::string(json.size() > 2 ? ",\n" : "") + "{\"number\":" + std::to_string(r.number) +
            ",\"symbol\":" + JsonText(r.symbol) + ",\"name\":" + JsonText(r.name) +
            ",\"family\":" + JsonText(family) + ",\"row\":" + std::to_string(row) +
            ",\"col\":" + std::to_string(col) + "}";
  }
  WriteFile(folder + "/elements.json", json + "\n]\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <elements.csv> <output folder>\n", argv[0]);
    return 2;
  }
  try {
    const std::vector<ElementRecord> records = ReadElementSource(argv[1]);
    if (records.size() != 118) throw std::runtime_error("expected 118 elements");
    MakeProtectedCopy(records, argv[2]);
    MakePictureLibrary(records, argv[2]);
    MakeTableCells(records, argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tessivar-make-data: %s\n", e.what());
    return 1;
  }
  return 0;
}
