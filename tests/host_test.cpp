// The host layer: code page 437, the colour mapping, the key decoder, the headless script.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/terminal/key_decoder.h"
#include "host/terminal/terminal_colours.h"
#include "host/terminal/terminal_host.h"
#include "host/web/browser_keys.h"
#include "pc/cp437.h"
#include "pc/pc_keys.h"

namespace {

TEST(Cp437, TellingBytes) {
  const std::vector<std::pair<uint8_t, char32_t>> cases = {
      {0x01, U'\u263A'}, {0x07, U'\u2022'}, {0x1B, U'\u2190'}, {0x41, U'A'},      {0x7F, U'\u2302'},
      {0xB3, U'\u2502'}, {0xBA, U'\u2551'}, {0xC9, U'\u2554'}, {0xCD, U'\u2550'}, {0xDB, U'\u2588'},
      {0xF8, U'\u00B0'}, {0xF9, U'\u2219'}, {0xFA, U'\u00B7'}, {0xFD, U'\u00B2'}, {0x00, U' '}};
  for (const auto& [byte, glyph] : cases) {
    EXPECT_EQ(pc::Cp437ToUnicode(byte), glyph) << int(byte);
  }
  // No byte turns into a control character on the terminal, and every glyph maps back.
  for (int b = 1; b < 256; ++b) {
    const char32_t c = pc::Cp437ToUnicode(uint8_t(b));
    EXPECT_GE(c, U' ') << b;
    EXPECT_FALSE(c >= 0x7F && c < 0xA0) << b;
    if (c != U' ' && c != U'\u00A0') {
      EXPECT_EQ(pc::UnicodeToCp437(c), b) << b;
    }
  }
  std::string bytes;
  ASSERT_TRUE(pc::Cp437FromUtf8("1538 °C, Fe²", bytes));
  EXPECT_EQ(bytes,
            "1538 \xF8"
            "C, Fe\xFD");
  EXPECT_EQ(pc::Utf8FromCp437(bytes), "1538 °C, Fe²");
  EXPECT_FALSE(pc::Cp437FromUtf8("g/cm³", bytes));  // no CP437 glyph for ³
}

TEST(Colours, PcOrderOnEveryKindOfTerminal) {
  // Direct colour: the exact VGA colours.
  EXPECT_EQ(host::TerminalColour(1, 0x1000000), 0x0000AA);  // blue
  EXPECT_EQ(host::TerminalColour(4, 0x1000000), 0xAA0000);  // red
  EXPECT_EQ(host::TerminalColour(6, 0x1000000), 0xAA5500);  // brown
  // 256 colours: the nearest of the xterm cube.
  EXPECT_EQ(host::TerminalColour(1, 256), 19);
  EXPECT_EQ(host::TerminalColour(6, 256), 130);
  EXPECT_EQ(host::TerminalColour(15, 256), 231);
  // 16 and 8 colours: the ANSI order, bright from 8 on where there are 16.
  EXPECT_EQ(host::TerminalColour(1, 16), 4);
  EXPECT_EQ(host::TerminalColour(4, 16), 1);
  EXPECT_EQ(host::TerminalColour(6, 16), 3);
  EXPECT_EQ(host::TerminalColour(14, 16), 11);
  EXPECT_EQ(host::TerminalColour(14, 8), 3);
}

struct KeyCase {
  std::string bytes;
  std::vector<uint16_t> words;
};

TEST(KeyDecoder, BytesToBiosWords) {
  using namespace pc::key;
  const std::vector<KeyCase> cases = {
      {"a", {0x1E61}},
      {"A1 ", {0x1E41, 0x0231, 0x3920}},
      {"\r", {kEnter}},
      {"\x7f", {kBackspace}},
      {"\x08", {kBackspace}},
      {"\t", {kTab}},
      {"\x10", {0x1910}},  // Ctrl+P
      {"\x03", {0x2E03}},  // Ctrl+C is an ordinary key
      {"\x1b[A\x1b[B\x1b[C\x1b[D", {kUp, kDown, kRight, kLeft}},
      {"\x1bOA\x1bOH\x1bOF", {kUp, kHome, kEnd}},
      {"\x1b[H\x1b[F\x1b[1~\x1b[4~", {kHome, kEnd, kHome, kEnd}},
      {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {kIns, kDel, kPgUp, kPgDn}},
      {"\x1bOP\x1bOQ\x1bOR\x1bOS", {F(1), F(2), F(3), F(4)}},
      {"\x1b[15~\x1b[17~\x1b[21~", {F(5), F(6), F(10)}},
      {"\x1b[23~\x1b[24~", {kF11, kF12}},
      {"\x1b[[A\x1b[[E", {F(1), F(5)}},
      {"\x1b[1;5A", {0x8D00}},  // Ctrl+Up: not Up
      {"\x1bx\x1bQ\x1b"
       "1",
       {0x2D00, 0x1000, 0x7800}},                  // Alt+x, Alt+Q, Alt+1
      {"\x1b[200~hi\x1b[201~", {0x2368, 0x1769}},  // a paste: its text only
      {"\x1b[<0;12;5M\x1b[I\x1b[99~z", {0x2C7A}},  // unknown sequences: dropped whole
      {"\xc3\xa9\xe2\x96\x88", {0x82, 0xDB}},      // UTF-8 to CP437: é, full block
      {"\xe2\x82\xac", {}},                        // the euro sign has no CP437 byte
      {"\xff", {}},
      {"\x1b\x1b[A", {kEsc, kUp}},
  };
  for (const KeyCase& c : cases) {
    host::KeyDecoder decoder;
    decoder.Feed(c.bytes, 0);
    decoder.Expire(1'000'000);
    EXPECT_EQ(decoder.Take(), c.words) << c.bytes;
  }
}

struct BrowserCase {
  std::string terminal_bytes;  // "" where the key gives nothing
  host::BrowserKey key;
};

TEST(BrowserKeys, TheSameWordsAsTheTerminal) {
  const std::vector<BrowserCase> cases = {
      {"\r", {"Enter", "NumpadEnter"}},
      {"\x1b", {"Escape", "Escape"}},
      {"\x7f", {"Backspace", "Backspace"}},
      {"\t", {"Tab", "Tab"}},
      {"\x1b[Z", {"Tab", "Tab", true}},
      {"\x1b[A", {"ArrowUp", "ArrowUp"}},
      {"\x1b[6~", {"PageDown", "PageDown"}},
      {"\x1b[3~", {"Delete", "Delete"}},
      {"\x1bOP", {"F1", "F1"}},
      {"\x1b[21~", {"F10", "F10"}},
      {"\x1b[24~", {"F12", "F12"}},
      {"\x1b[21;2~", {"F10", "F10", true}},
      {"\x1b[21;5~", {"F10", "F10", false, true}},
      {"\x1b[21;3~", {"F10", "F10", false, false, true}},
      {"\x1b[1;5A", {"ArrowUp", "ArrowUp", false, true}},
      {"a", {"a", "KeyA"}},
      {"Y", {"Y", "KeyY", true}},
      {"5", {"5", "Digit5"}},
      {" ", {" ", "Space"}},
      {"\xc3\xa9", {"\xc3\xa9", "Digit2"}},  // é on a French keyboard
      {"\x10", {"p", "KeyP", false, true}},  // Ctrl+P
      {"\x10", {"P", "KeyP", true, true}},
      {"\x1bx", {"\xe2\x89\x88", "KeyX", false, false, true}},  // Alt+x types ≈ on a Mac
      {"\x1b"
       "1",
       {"1", "Digit1", false, false, true}},
      {"\x1b=", {"=", "Equal", false, false, true}},
      {"@", {"@", "KeyQ", false, true, true}},  // AltGr+Q on a German keyboard
      {"", {"Shift", "ShiftLeft", true}},
      {"", {"Dead", "BracketLeft"}},
      {"", {"Unidentified", ""}},
      {"", {"\xe2\x82\xac", "KeyE", false, true, true}},  // the euro sign: no CP437 glyph
      {"", {"r", "KeyR", false, false, false, true}},     // Cmd+R is the browser's
      {"", {"F13", "F13"}},
      {"", {"F0", ""}},
  };
  for (const BrowserCase& c : cases) {
    host::KeyDecoder decoder;
    decoder.Feed(c.terminal_bytes, 0);
    decoder.Expire(1'000'000);
    const std::vector<uint16_t> words = decoder.Take();
    const std::string name(c.key.key);
    if (c.terminal_bytes.empty()) {
      EXPECT_EQ(host::WordForBrowserKey(c.key), 0) << name;
      continue;
    }
    ASSERT_FALSE(words.empty()) << name;
    EXPECT_EQ(host::WordForBrowserKey(c.key), words[0]) << name;
  }
}

TEST(KeyDecoder, EscAloneWithin50ms) {
  host::KeyDecoder decoder;
  decoder.Feed("\x1b", 1000);
  decoder.Expire(30'000);
  EXPECT_TRUE(decoder.Take().empty());  // it may still start a sequence
  decoder.Feed("[21~", 40'000);         // the rest arrives in another read
  EXPECT_EQ(decoder.Take(), std::vector<uint16_t>{pc::key::F(10)});
  decoder.Feed("\x1b", 100'000);
  EXPECT_EQ(decoder.Deadline(), 150'000u);
  decoder.Expire(151'000);
  EXPECT_EQ(decoder.Take(), std::vector<uint16_t>{pc::key::kEsc});
  decoder.Feed("\x1b[1", 200'000);  // a sequence cut short is dropped, not typed
  decoder.Expire(300'000);
  EXPECT_TRUE(decoder.Take().empty());
  decoder.Feed("\xc3", 400'000);  // half a UTF-8 character waits for its other half
  decoder.Feed("\xa9", 401'000);
  EXPECT_EQ(decoder.Take(), std::vector<uint16_t>{0x82});
}

// The terminal's answers to the queries about pictures are taken out of the input, however
// they are split and however slowly they come (here 1.5 s between the pieces), and the keys
// around them stay keys.
TEST(KeyDecoder, RepliesAreNotKeys) {
  struct Case {
    std::vector<std::string> pieces;
    bool sixel, kitty;
  };
  const std::vector<Case> cases = {
      {{"a\x1b_Gi=31;OK\x1b\\\x1b[?62;4;22cb"}, true, true},  // an xterm as a VT340, kitty
      {{"a\x1b[?1;2cb"}, false, false},                       // tmux
      {{"a\x1b_Gi=31;EINVAL:x\x1b\\", "\x1b[?64;", "1;2;14c", "b"}, false, false},
      {{"a\x1b[?63;1;2;4", ";6;9c", "b"}, true, false},
      {{"a\x1b[?", "65;1;9c", "b"}, false, false},  // cut where no key could go on
      {{"a\x1b_", "Gi=31;OK", "\x1b", "\\\x1b[?1;2c", "b"}, false, true},
  };
  for (const Case& c : cases) {
    host::KeyDecoder decoder;
    uint64_t now = 1000;
    std::vector<uint16_t> keys;
    for (const std::string& piece : c.pieces) {
      decoder.Feed(piece, now);
      now += 1'500'000;
      decoder.Expire(now);
      for (uint16_t key : decoder.Take()) keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<uint16_t>{pc::AsciiKeyWord('a'), pc::AsciiKeyWord('b')}))
        << c.pieces[0];
    EXPECT_TRUE(decoder.replies().device_attributes);
    EXPECT_EQ(decoder.replies().sixel, c.sixel) << c.pieces[0];
    EXPECT_EQ(decoder.replies().kitty_graphics, c.kitty) << c.pieces[0];
  }
  // One that goes on past any reply is dropped, and what follows it is keys again.
  host::KeyDecoder decoder;
  decoder.Feed("\x1b[?" + std::string(host::KeyDecoder::kReplyBytes, '1') + "2b", 0);
  EXPECT_EQ(decoder.Take(), (std::vector<uint16_t>{pc::AsciiKeyWord('2'), pc::AsciiKeyWord('b')}));
}

// Under the contrast palette on a terminal of 16 or 8 colours, every PC text colour on every
// PC background stands at 4.5 : 1 or more by the default colours terminals show (with 8, on
// magenta, where none does, the most readable of them: black at 4.48); a pair that already
// did keeps its own colour.
// The Linux console's palette set to the PC's colours, by ANSI number (red is the PC's 4,
// blue its 1, brown its 6, bright yellow its 14), and given back from its own colour map.
TEST(TerminalColours, TheLinuxConsoleShowsThePcsColours) {
  uint32_t colours[16];
  host::PcColoursInAnsiOrder(colours);
  const std::string codes = host::ConsolePaletteCodes(colours);
  EXPECT_EQ(codes.size(), 16u * 10);
  for (const char* code : {"\x1b]P0000000", "\x1b]P1aa0000", "\x1b]P3aa5500", "\x1b]P40000aa",
                           "\x1b]P7aaaaaa", "\x1b]P8555555", "\x1b]Pbffff55", "\x1b]Pfffffff"}) {
    EXPECT_NE(codes.find(code), std::string::npos) << code + 1;
  }
  unsigned char map[48] = {};
  map[3] = 0xAA, map[47] = 0x12;  // red 1 as the console's default has it, and a blue 15
  const std::string back = host::ConsolePaletteCodes(map);
  EXPECT_EQ(back.substr(10, 10), "\x1b]P1aa0000");
  EXPECT_EQ(back.substr(150), "\x1b]Pf000012");

  // The kernel's default map is the PC's colours: nothing is sent and nothing given back, so a
  // console's own palette (set with ESC ] P, which GIO_CMAP does not show) is left alone.
  unsigned char pc[48];
  for (int n = 0; n < 16; ++n) {
    pc[n * 3] = uint8_t(colours[n] >> 16), pc[n * 3 + 1] = uint8_t(colours[n] >> 8);
    pc[n * 3 + 2] = uint8_t(colours[n]);
  }
  std::string restore = "unset";
  EXPECT_EQ(host::ConsolePaletteChange(pc, restore), "");
  EXPECT_EQ(restore, "");
  // A map of its own (as setvtrgb sets for every console): the PC's set, that map given back.
  EXPECT_EQ(host::ConsolePaletteChange(map, restore), codes);
  EXPECT_EQ(restore, back);
}

TEST(TerminalColours, SixteenAndEightColoursUnderTheContrastPalette) {
  uint32_t console[16];  // the Linux console, set to the PC's colours
  host::PcColoursInAnsiOrder(console);
  for (const auto& [colours, shown] :
       {std::pair<int, const uint32_t*>{16, host::kDefaultAnsiColours},
        {8, host::kDefaultAnsiColours},
        {16, console}}) {
    for (int bg = 0; bg < 16; ++bg) {
      for (int fg = 0; fg < 16; ++fg) {
        if ((fg & (colours - 1)) == (bg & (colours - 1))) continue;
        const int chosen = host::ReadableAnsi(fg, bg, colours, shown);
        const int own = host::TerminalColour(fg, colours);
        ASSERT_LT(chosen, colours);
        const uint32_t under = shown[host::TerminalColour(bg, colours)];
        double most = 0;
        for (int c = 0; c < colours; ++c) {
          most = std::max(most, host::ContrastRatio(shown[c], under));
        }
        EXPECT_GE(host::ContrastRatio(shown[chosen], under), std::min(4.5, most))
            << fg << " on " << bg << " of " << colours;
        if (host::ContrastRatio(shown[own], under) >= 4.5) {
          EXPECT_EQ(chosen, own) << fg << " on " << bg;
        }
      }
    }
  }
}

}  // namespace
