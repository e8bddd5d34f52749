// Pictures: adapter detection and the variant it chooses, the kit's result codes on damaged
// libraries, the shipped pictures decoded pixel for pixel, the text notice.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "console/console.h"
#include "korvane/korvane.h"
#include "pictures/adapter_detection.h"
#include "pictures/pcx_kit.h"
#include "pictures/picture_display.h"
#include "shipped/element_source.h"
#include "shipped/icon_art.h"
#include "shipped/pcx_writer.h"
#include "shipped/picture_art.h"
#include "tests/support/korvane_session.h"

using namespace testing_support;

namespace {

struct AdapterCase {
  pc::AdapterKind kind;
  int16_t flags;
  PictureVariant variant;
  int16_t mode, rows, memory;
};

TEST(DetectAdapter, FlagsAndVariantForEveryMachine) {
  using K = pc::AdapterKind;
  using V = PictureVariant;
  const std::vector<AdapterCase> cases = {
      {K::Vga, 128 + 16, V::EgaColour, 3, 25, 256},
      {K::VgaMono, 32, V::Monochrome, 7, 25, 256},  // a VGA on a monochrome display
      {K::Ega, 128 + 4, V::EgaColour, 3, 25, 256},
      {K::EgaMono, 8, V::Monochrome, 7, 25, 256},
      {K::Cga, 128 + 1, V::Cga, 3, 25, -1},
      {K::Mono, 2, V::TextNotice, 7, 25, -1},
      {K::Hercules, 2 + 64, V::TextNotice, 7, 25, -1},  // through bit 2
      {K::CgaPlusMono, 128 + 2 + 1, V::Cga, 3, 25, -1},
      {K::EgaPlusMono, 128 + 4 + 2, V::TextNotice, 3, 25, 256},  // bit 2 before bit 4
      {K::VgaPlusMono, 128 + 16 + 2, V::TextNotice, 3, 25, 256},
  };
  for (const AdapterCase& c : cases) {
    Session s(c.kind);
    SCOPED_TRACE(std::string(pc::AdapterName(c.kind)));
    int16_t mode = -1, page = -1, rows = -1, memory = -1, flags = -1;
    DetectAdapter(mode, page, rows, memory, flags);
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(ChooseVariant(flags), c.variant);
    EXPECT_EQ(mode, c.mode);
    EXPECT_EQ(page, 0);
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(memory, c.memory);  // untouched where no EGA/VGA answers
    EXPECT_EQ(CanShowPictures(), c.variant == V::TextNotice ? 0.0f : 1.0f);
  }
  EXPECT_EQ(ChooseVariant(0), PictureVariant::EgaColour);  // nothing answered
}

// A small library around `pcx`, named `name`.
std::string Library(const std::string& pcx, const std::string& name = "PTABLEEG.PCX") {
  return PictureLibraryFile({{"OTHER.PCX", "\x0A" + std::string(300, 'x')}, {name, pcx}});
}

std::string SmallPcx(int planes = 4) {
  Canvas c(64, 20);
  c.FillRect(3, 3, 10, 10, 9);
  return EncodePcx(c, planes, PicturePalette(16));
}

int16_t Show(Session& s, const std::string& library_bytes,
             const std::string& member = "PTABLEEG.PCX") {
  s.dir.Write("ELMNT.PCL", library_bytes);
  SelectDisplayType(5);
  SetDisplayMode(1);
  return ShowLibraryPicture("ELMNT.PCL", member, 1, 1, 0);
}

TEST(PcxKit, ResultCodesOnDamagedLibraries) {
  const std::string good = Library(SmallPcx());
  std::string bad_marker = good;
  bad_marker[0] = 0x71;
  std::string member_marker = good;
  member_marker[122] = 0x02;
  std::string no_dot = good;
  no_dot[122 + 1 + 8] = 'X';
  std::string long_member = good;  // the member's length runs past the end of the file
  const size_t second = 122 + 84 + 301;
  long_member[second + 14] = char(0xFF);
  long_member[second + 15] = char(0xFF);
  std::string not_pcx = Library("GIF89a" + std::string(200, 'x'));
  std::string absurd = SmallPcx();
  absurd[8] = char(0xFF);  // 65536 pixels wide
  absurd[9] = char(0xFF);
  std::string no_bytes_per_line = SmallPcx();
  no_bytes_per_line[66] = 1;  // one byte for 64 pixels
  no_bytes_per_line[67] = 0;
  std::string eight_bits = SmallPcx();
  eight_bits[3] = 8;
  std::string cut = Library(SmallPcx().substr(0, 150));
  std::string overrun = SmallPcx();
  overrun.resize(128);
  for (int i = 0; i < 40; ++i) overrun += "\xFF\x55";  // runs of 63 across the lines
  std::string empty_runs = SmallPcx();
  empty_runs.resize(128);
  empty_runs += std::string(100000, '\xC0');  // runs of nothing, then the end

  struct Case {
    std::string what, bytes, member;
    int16_t result;
  };
  const std::vector<Case> cases = {
      {"good", good, "PTABLEEG.PCX", 0},
      {"member name in lower case", good, "ptableeg.pcx", 0},
      {"wrong library marker", bad_marker, "PTABLEEG.PCX", kit::kNotLibrary},
      {"header cut short", good.substr(0, 60), "PTABLEEG.PCX", kit::kNotLibrary},
      {"wrong member marker", member_marker, "PTABLEEG.PCX", kit::kDamagedEntry},
      {"member name without its dot", no_dot, "PTABLEEG.PCX", kit::kDamagedEntry},
      {"member not there", good, "PTABLECG.PCX", kit::kMemberNotFound},
      {"only the library header", good.substr(0, 122), "PTABLEEG.PCX", kit::kMemberNotFound},
      {"member length past the end", long_member, "PTABLECG.PCX", kit::kMemberNotFound},
      {"not a PCX picture", not_pcx, "PTABLEEG.PCX", kit::kNotPcx},
      {"absurd width", Library(absurd), "PTABLEEG.PCX", kit::kNotPcx},
      {"bytes per line too few", Library(no_bytes_per_line), "PTABLEEG.PCX", kit::kNotPcx},
      {"eight bits a pixel", Library(eight_bits), "PTABLEEG.PCX", kit::kNotPcx},
      {"picture cut short", cut, "PTABLEEG.PCX", kit::kReadError},
      {"runs over the line ends", Library(overrun), "PTABLEEG.PCX", 0},
      {"empty runs", Library(empty_runs), "PTABLEEG.PCX", kit::kReadError},
  };
  for (const Case& c : cases) {
    Session s;
    SetWorkBuffer(nullptr, 0);
    EXPECT_EQ(Show(s, c.bytes, c.member), c.result) << c.what;
    EXPECT_EQ(s.machine().dos().OpenFiles(), 0) << c.what;  // closed on every path
  }
  Session s;
  EXPECT_EQ(ShowLibraryPicture("missing.pcl", "PTABLEEG.PCX", 1, 1, 0), kit::kBadMode);
  SelectDisplayType(5);
  EXPECT_EQ(ShowLibraryPicture("ELMNT.PCL", "PTABLEEG.PCX", 1, 1, 0), kit::kBadMode);  // no mode
  SetDisplayMode(1);
  EXPECT_EQ(ShowLibraryPicture("missing.pcl", "PTABLEEG.PCX", 1, 1, 0), kit::kCannotOpen);
  uint8_t buffer[4096];
  EXPECT_EQ(SetWorkBuffer(buffer, 100), kit::kBadBufferSize);
  EXPECT_EQ(SetWorkBuffer(buffer, 2048), 0);
  EXPECT_EQ(SelectDisplayType(22), kit::kBadDisplayType);
  EXPECT_EQ(SelectDisplayType(-1), kit::kBadDisplayType);
  EXPECT_EQ(SetDisplayMode(2), kit::kBadMode);
}

TEST(PcxKit, ShippedPicturesDecodePixelForPixel) {
  const std::vector<ElementRecord> records =
      ReadElementSource(std::string(TESSIVAR_SOURCE_DIR) + "/shipped/elements.csv");
  struct Case {
    int16_t type;
    std::string member;
    Canvas drawn;
    int colours;
  };
  const std::vector<Case> cases = {
      {5, "ELEMENTE.PCX", DrawTitlePicture(350, 16), 16},
      {4, "ELEMENTM.PCX", DrawTitlePicture(350, 2), 2},
      {1, "ELEMENTC.PCX", DrawTitlePicture(200, 2), 2},
      {5, "PTABLEEG.PCX", DrawPeriodicTable(350, 16, records), 16},
      {4, "PTABLEMG.PCX", DrawPeriodicTable(350, 2, records), 2},
      {1, "PTABLECG.PCX", DrawPeriodicTable(200, 2, records), 2},
  };
  for (const Case& c : cases) {
    Session s;
    s.AddShippedFiles();
    std::vector<int16_t> work(10001);
    SetWorkBuffer(work.data(), 20000);  // the file is read through it in 20000-byte refills
    ASSERT_EQ(SelectDisplayType(c.type), 0);
    ASSERT_EQ(SetDisplayMode(1), 0);
    ASSERT_EQ(ShowLibraryPicture("ELMNT.PCL", c.member, 1, 1, 0), 0) << c.member;
    pc::Video& v = s.machine().video();
    ASSERT_EQ(v.width(), 640);
    ASSERT_EQ(v.height(), c.drawn.height);
    int differences = 0;
    for (int y = 0; y < v.height(); ++y) {
      for (int x = 0; x < v.width(); ++x) {
        // Drawn from (1, 1): the top row and left column stay as the mode left them.
        const uint8_t want = x == 0 || y == 0 ? 0 : c.drawn.At(x - 1, y - 1);
        differences += v.pixels()[size_t(y) * 640 + size_t(x)] != want;
      }
    }
    EXPECT_EQ(differences, 0) << c.member;
    s.machine().Present();
    ASSERT_EQ(s.host.pictures().size(), 1u);
    EXPECT_EQ(s.host.pictures()[0].palette[9], c.colours == 16 ? 0x5555FFu : 0u);
    EXPECT_EQ(s.host.pictures()[0].palette[1], c.colours == 16 ? 0x0000AAu : 0xFFFFFFu);
  }
}

// In every variant of the periodic table, each element's cell and the two placeholder cells
// keep their text off the border and one pixel inside it: the outer ring is all frame (the
// background, in colour), the ring inside it all the cell's own fill.
TEST(PictureArt, TextStaysClearOfEveryCellsBorder) {
  const std::vector<ElementRecord> records =
      ReadElementSource(std::string(TESSIVAR_SOURCE_DIR) + "/shipped/elements.csv");
  struct Variant {
    int height, colours;
  };
  for (const Variant v : {Variant{350, 16}, Variant{350, 2}, Variant{200, 2}}) {
    const Canvas c = DrawPeriodicTable(v.height, v.colours, records);
    std::vector<std::pair<int, int>> cells = {{5, 2}, {6, 2}};  // 57-71, 89-103
    for (const ElementRecord& r : records) {
      int row = 0, col = 0;
      ASSERT_TRUE(TablePosition(r.number, row, col));
      cells.emplace_back(row, col);
    }
    for (const auto& [row, col] : cells) {
      const TableCellBox b = TableCell(v.height, row, col);
      ASSERT_LE(b.x + b.w, c.width);
      ASSERT_LE(b.y + b.h, c.height);
      // The frame, in two colours; in colour, the blue between the fills.
      const uint8_t border = 1, inside = c.At(b.x + 1, b.y + 1);
      int bad = 0;
      for (int ring = 0; ring < 2; ++ring) {
        const uint8_t want = ring == 0 ? border : inside;
        const int x0 = b.x + ring, y0 = b.y + ring, x1 = b.x + b.w - 1 - ring,
                  y1 = b.y + b.h - 1 - ring;
        for (int x = x0; x <= x1; ++x) bad += (c.At(x, y0) != want) + (c.At(x, y1) != want);
        for (int y = y0; y <= y1; ++y) bad += (c.At(x0, y) != want) + (c.At(x1, y) != want);
      }
      EXPECT_EQ(bad, 0) << v.height << " lines, " << v.colours << " colours, cell " << row << ","
                        << col;
    }
  }
}

// The icon at each size: the atom (nucleus at the centre, orbits in light cyan) on the blue,
// with clear corners.
TEST(PictureArt, TheIconIsTheTitleAtom) {
  for (int size : {48, 64, 128, 256}) {
    SCOPED_TRACE(size);
    const host::Image icon = DrawIcon(size);
    ASSERT_TRUE(icon.alpha);
    ASSERT_EQ(icon.pixels.size(), size_t(size) * size_t(size));
    auto at = [&](int x, int y) { return icon.pixels[size_t(y) * size_t(size) + size_t(x)]; };
    EXPECT_EQ(at(0, 0) >> 24, 0u);
    EXPECT_EQ(at(size - 1, size - 1) >> 24, 0u);
    EXPECT_EQ(at(size / 2, size / 2), 0xFFFF5555u);       // the nucleus
    EXPECT_EQ(at(size * 3 / 32, size / 2), 0xFF0000AAu);  // the blue, left of the orbits
    int cyan = 0;
    for (uint32_t p : icon.pixels) cyan += p == 0xFF55FFFFu;
    EXPECT_GT(cyan, size * size / 50);
  }
  EXPECT_NE(IconSvg().find("<ellipse"), std::string::npos);
}

// A member of 3.5 GB (a sparse file) before the wanted one: the skip over it goes past
// what a signed 32-bit offset holds, and the next member is still found.
TEST(PcxKit, AMemberPastTwoGigabytesIsSkipped) {
  std::string bytes = PictureLibraryFile({{"HUGE.PCX", ""}, {"PTABLEEG.PCX", SmallPcx()}});
  const uint32_t huge = 0xE0000000u;
  std::memcpy(&bytes[122 + 14], &huge, 4);
  Session s;
  const std::string path = s.dir.File("ELMNT.PCL");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  const size_t first = 122 + 84;
  ASSERT_EQ(::pwrite(fd, bytes.data(), first, 0), ssize_t(first));
  const std::string rest = bytes.substr(first);
  if (::pwrite(fd, rest.data(), rest.size(), off_t(first) + huge) != ssize_t(rest.size())) {
    ::close(fd);
    GTEST_SKIP() << "no room for a sparse file of 3.5 GB here";
  }
  ::close(fd);
  SelectDisplayType(5);
  SetDisplayMode(1);
  EXPECT_EQ(ShowLibraryPicture("ELMNT.PCL", "PTABLECG.PCX", 1, 1, 0), kit::kMemberNotFound);
  SetDisplayMode(1);
  EXPECT_EQ(ShowLibraryPicture("ELMNT.PCL", "PTABLEEG.PCX", 1, 1, 0), 0);
  ::unlink(path.c_str());
}

TEST(Pictures, ThePeriodicTableFromTheMainMenuUntilAKey) {
  Session s;
  ToMainMenu(s.host);
  s.host.Type("4").Idle(3).Snapshot("picture").Call([&] { s.host.ClearTones(); });
  s.host.Type("x").WaitFor("Beep Sounds are").Idle(2).Snapshot("back").Stop();
  s.AddShippedFiles();
  RunResult r = s.Run(KorvaneMain);
  ASSERT_EQ(r.kind, RunResult::Stopped) << r.message;
  EXPECT_TRUE(s.host.snapshot("picture").graphics);
  ASSERT_EQ(s.host.pictures().size(), 1u);
  EXPECT_EQ(s.host.pictures()[0].height, 350);
  const host::Screen& back = s.host.snapshot("back");
  EXPECT_FALSE(back.graphics);
  EXPECT_EQ(back.Text(25, 23, 27), "The Tessivar  Ver. 4.0.1 SW");
  EXPECT_EQ(back.Text(25, 5, 1), ":");  // the clock runs again
  EXPECT_EQ(TonesFrom(s.host, 0), MenuChirpTones());
}

TEST(Pictures, AMissingLibraryEndsTheProgramWithCode0) {
  Session s;
  s.AddShippedFiles();
  ::unlink(s.dir.File("ELMNT.PCL").c_str());
  ToMainMenu(s.host);
  s.host.Type("4");
  RunResult r = s.Run(KorvaneMain);
  EXPECT_TRUE(r.exited(0)) << r.message;
  EXPECT_TRUE(s.host.pictures().empty());
  EXPECT_FALSE(s.dir.Exists("Table1.chm"));  // no plain copy outlives the program
}

TEST(Pictures, TheTextNoticeOnAMonochromeAdapter) {
  Session s(pc::AdapterKind::Hercules);
  s.host.WaitFor("PLEASE WAIT, INITIALIZING FILES!").Snapshot("notice");
  RunResult r = s.Run([] {
    console::ResetRuntime();
    ShowTitlePicture();
    return 0;
  });
  ASSERT_TRUE(r.exited(0)) << r.message;
  const host::Screen& n = s.host.snapshot("notice");
  EXPECT_TRUE(n.AttrRun(1, 1, 80, 0x67));  // grey on brown
  EXPECT_TRUE(n.AttrRun(24, 1, 80, 0x67));
  EXPECT_EQ(n.Text(5, 10, 3), "\xCD\xCB\xCD");
  EXPECT_EQ(n.Attr(5, 10), 0x0F);
  EXPECT_EQ(n.Text(12, 23, 34), "[PLEASE WAIT, INITIALIZING FILES!]");
  EXPECT_EQ(n.Attr(12, 23), 0xEA);  // blinking light green on brown
  EXPECT_EQ(n.Attr(12, 56), 0xEA);
  EXPECT_TRUE(n.AttrRun(12, 24, 32, 0x6E));
  EXPECT_NEAR(double(s.host.NowMicros() - n.at_micros) / 1e6, 3.0, 0.12);
  EXPECT_TRUE(s.host.pictures().empty());
}

}  // namespace
