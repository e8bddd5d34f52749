// The headless host's record of the session the browser test plays in the web page, written
// for the test to compare with: the credits and the main menu as text, the main menu drawn as
// the window draws it (the brackets' blink and the cursor in either phase), the periodic
// table's pixels, and the tones (Hz, length and when asked, in seconds). Usage:
// tessivar-web-reference OUTPUT_FOLDER
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "host/frame_image.h"
#include "host/headless/headless_host.h"
#include "host/psf_font.h"
#include "korvane/korvane.h"
#include "pc/cp437.h"
#include "tests/support/session.h"
#include "title/lumbrisk.h"

using namespace testing_support;

namespace {

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string Rows(const host::Screen& screen) {
  std::string out = "[";
  for (int row = 1; row <= 25; ++row) {
    out += (row > 1 ? ",\n  " : "") + JsonString(pc::Utf8FromCp437(screen.Row(row)));
  }
  return out + "]";
}

bool WriteRgba(const std::string& path, const host::Image& image) {
  std::ofstream out(path, std::ios::binary);
  for (uint32_t p : image.pixels) {
    const char rgba[4] = {char(p >> 16), char(p >> 8), char(p), char(0xFF)};
    out.write(rgba, 4);
  }
  return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tessivar-web-reference OUTPUT_FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  host::PsfFont font;
  std::string error;
  if (!font.Load(host::kDefaultFontPath, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  Session s;
  s.AddShippedFiles();
  s.AddProgram("korvane", KorvaneMain);
  host::HeadlessHost& h = s.host;
  h.WaitFor("Press any key to continue").Snapshot("credits").Enter();
  h.WaitFor("Beep Sounds are").Snapshot("menu").Type("4").Idle(1).Enter();
  h.WaitFor("Beep Sounds are").Stop();
  const RunResult run = s.Run(LumbriskMain);
  if (run.kind != RunResult::Stopped || h.pictures().size() != 2) {
    std::fprintf(stderr, "the headless session went otherwise: %s\n", run.message.c_str());
    return 1;
  }
  bool written = true;
  std::string images;
  const host::Screen& menu = h.snapshot("menu");
  host::Frame frame;
  frame.text = menu.cells.data();
  frame.cursor_row = menu.cursor_row;
  frame.cursor_col = menu.cursor_col;
  frame.cursor_visible = menu.cursor_visible;
  for (int blink = 0; blink < 2; ++blink) {
    for (int cursor = 0; cursor < 2; ++cursor) {
      const std::string name = "menu-" + std::to_string(blink) + std::to_string(cursor) + ".rgba";
      written = written && WriteRgba(folder + "/" + name, RenderFrame(frame, font, blink, cursor));
      images += (images.empty() ? "" : ", ") + JsonString(name);
    }
  }
  // The title picture is the first; the periodic table the second.
  const host::Picture& table = h.pictures()[1];
  host::Image picture{table.width, table.height, {}, false};
  for (uint8_t index : table.pixels) picture.pixels.push_back(table.palette[index & 0x0F]);
  written = written && WriteRgba(folder + "/table.rgba", picture);
  std::string tones;
  for (const host::ToneRecord& tone : h.tones()) {
    tones += (tones.empty() ? "" : ", ") + std::string("[") + std::to_string(tone.hz) + ", " +
             std::to_string(tone.ticks / 18.2) + ", " + std::to_string(tone.at_micros / 1e6) + "]";
  }
  std::ofstream json(folder + "/reference.json");
  json << "{\n\"credits\": " << Rows(h.snapshot("credits")) << ",\n\"menu\": " << Rows(menu)
       << ",\n\"menuImages\": [" << images << "],\n\"fontHeight\": " << font.height()
       << ",\n\"table\": {\"width\": " << table.width << ", \"height\": " << table.height
       << ", \"file\": \"table.rgba\"},\n\"tones\": [" << tones << "]\n}\n";
  if (!written || !json) {
    std::fprintf(stderr, "cannot write into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
