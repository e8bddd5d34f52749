// Makes the shipped data files from the project's sources: Table1bk.chm, the element records
// enciphered with the program's own CipherFile, and ELMNT.PCL with its six pictures.
//
//   tessivar-make-data <elements.csv> <output folder>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "data/element_source.h"
#include "data/pcx_writer.h"
#include "data/picture_art.h"
#include "data/picture_text.h"
#include "host/headless_host.h"
#include "main/cipher_settings.h"
#include "main/element_table.h"
#include "pc/machine.h"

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
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tessivar-make-data: %s\n", e.what());
    return 1;
  }
  return 0;
}
