// The window front end: under Xvfb, the main menu and the periodic table in the window match
// what the headless host records for the same run, pixel for pixel from the font and the
// palette; the keys of the window and of the terminal are the same words.
#include <SDL_keyboard.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "host/png_file.h"
#include "host/psf_font.h"
#include "host/terminal/key_decoder.h"
#include "host/window/sdl_keys.h"
#include "korvane/korvane.h"
#include "pc/pc_keys.h"
#include "pc/vga_palette.h"
#include "tests/support/contrast.h"
#include "tests/support/korvane_session.h"
#include "tests/support/pty.h"
#include "tests/support/tmux.h"
#include "tests/support/xvfb.h"

using namespace testing_support;

namespace {

struct KeyCase {
  std::string terminal_bytes;
  int32_t sdl_key;
  uint16_t sdl_mod;
  uint16_t word;
};

TEST(KeyTable, WindowAndTerminalGiveTheSameWords) {
  using namespace pc::key;
  const std::vector<KeyCase> cases = {
      {"\r", SDLK_RETURN, 0, kEnter},
      {"\x1b", SDLK_ESCAPE, 0, kEsc},
      {"\x7f", SDLK_BACKSPACE, 0, kBackspace},
      {"\t", SDLK_TAB, 0, kTab},
      {"\x1b[Z", SDLK_TAB, KMOD_LSHIFT, 0x0F00},
      {"\x1b[A", SDLK_UP, 0, kUp},
      {"\x1b[B", SDLK_DOWN, 0, kDown},
      {"\x1b[C", SDLK_RIGHT, 0, kRight},
      {"\x1b[D", SDLK_LEFT, 0, kLeft},
      {"\x1b[H", SDLK_HOME, 0, kHome},
      {"\x1b[F", SDLK_END, 0, kEnd},
      {"\x1b[5~", SDLK_PAGEUP, 0, kPgUp},
      {"\x1b[6~", SDLK_PAGEDOWN, 0, kPgDn},
      {"\x1b[2~", SDLK_INSERT, 0, kIns},
      {"\x1b[3~", SDLK_DELETE, 0, kDel},
      {"\x1bOP", SDLK_F1, 0, F(1)},
      {"\x1b[21~", SDLK_F10, 0, F(10)},
      {"\x1b[24~", SDLK_F12, 0, kF12},
      {"\x10", SDLK_p, KMOD_LCTRL, 0x1910},
      {"\x03", SDLK_c, KMOD_RCTRL, 0x2E03},
      {"\x1bx", SDLK_x, KMOD_LALT, 0x2D00},
      {"\x1b"
       "5",
       SDLK_5, KMOD_LALT, 0x7C00},
      {"\x1b"
       "0",
       SDLK_0, KMOD_LALT, 0x8100},
      {"\x1b-", SDLK_MINUS, KMOD_LALT, 0x8200},
      {"\x1b=", SDLK_EQUALS, KMOD_RALT, 0x8300},
      // Function and cursor keys with Shift, Ctrl and Alt, as the BIOS gives them; with
      // more than one, Alt comes before Ctrl and Ctrl before Shift.
      {"\x1b[1;2P", SDLK_F1, KMOD_LSHIFT, 0x5400},
      {"\x1b[21;2~", SDLK_F10, KMOD_RSHIFT, 0x5D00},
      {"\x1b[1;5P", SDLK_F1, KMOD_LCTRL, 0x5E00},
      {"\x1b[21;5~", SDLK_F10, KMOD_LCTRL, 0x6700},
      {"\x1b[1;3Q", SDLK_F2, KMOD_LALT, 0x6900},
      {"\x1b[21;3~", SDLK_F10, KMOD_LALT, 0x7100},
      {"\x1b[21;7~", SDLK_F10, KMOD_LCTRL | KMOD_LALT, 0x7100},
      {"\x1b[15;6~", SDLK_F5, KMOD_LCTRL | KMOD_LSHIFT, 0x6200},
      {"\x1bO2R", SDLK_F3, KMOD_LSHIFT, 0x5600},
      {"\x1b[23;2~", SDLK_F11, KMOD_LSHIFT, 0x8700},
      {"\x1b[24;2~", SDLK_F12, KMOD_LSHIFT, 0x8800},
      {"\x1b[23;5~", SDLK_F11, KMOD_LCTRL, 0x8900},
      {"\x1b[24;5~", SDLK_F12, KMOD_LCTRL, 0x8A00},
      {"\x1b[23;3~", SDLK_F11, KMOD_LALT, 0x8B00},
      {"\x1b[24;3~", SDLK_F12, KMOD_LALT, 0x8C00},
      {"\x1b[1;5D", SDLK_LEFT, KMOD_LCTRL, 0x7300},
      {"\x1b[1;5C", SDLK_RIGHT, KMOD_LCTRL, 0x7400},
      {"\x1b[1;5H", SDLK_HOME, KMOD_LCTRL, 0x7700},
      {"\x1b[1;5F", SDLK_END, KMOD_LCTRL, 0x7500},
      {"\x1b[5;5~", SDLK_PAGEUP, KMOD_LCTRL, 0x8400},
      {"\x1b[6;5~", SDLK_PAGEDOWN, KMOD_LCTRL, 0x7600},
      {"\x1b[1;5A", SDLK_UP, KMOD_LCTRL, 0x8D00},
      {"\x1b[1;5B", SDLK_DOWN, KMOD_LCTRL, 0x9100},
      {"\x1b[1;2A", SDLK_UP, KMOD_LSHIFT, kUp},
      {"\x1b[1;3B", SDLK_DOWN, KMOD_LALT, 0xA000},
      {"\x1b[3;5~", SDLK_DELETE, KMOD_LCTRL, 0x9300},
  };
  for (const KeyCase& c : cases) {
    host::KeyDecoder decoder;
    decoder.Feed(c.terminal_bytes, 0);
    decoder.Expire(1'000'000);
    EXPECT_EQ(decoder.Take(), std::vector<uint16_t>{c.word}) << c.terminal_bytes;
    EXPECT_EQ(host::WordForSdlKey(c.sdl_key, c.sdl_mod), c.word) << c.terminal_bytes;
  }
  // Typed characters come as text in the window, as bytes in the terminal.
  for (const auto& [text, c] : std::vector<std::pair<std::string, char32_t>>{
           {"a", U'a'}, {"Z", U'Z'}, {"5", U'5'}, {" ", U' '}, {"\xc3\xa9", U'\u00e9'}}) {
    host::KeyDecoder decoder;
    decoder.Feed(text, 0);
    EXPECT_EQ(decoder.Take(), std::vector<uint16_t>{host::WordForText(c)}) << text;
  }
  EXPECT_EQ(host::WordForSdlKey(SDLK_a, 0), 0);  // comes as text
}

int Shell(const std::string& command) {
  return WEXITSTATUS(std::system(command.c_str()));
}

// The cells of a headless screen drawn with the font, glyph by CP437 byte, and the palette.
host::Image Expected(const host::Screen& screen, const host::PsfFont& font, int rows) {
  host::Image image;
  image.width = 640;
  image.height = rows * font.height();
  image.pixels.resize(size_t(image.width) * size_t(image.height));
  for (int row = 1; row <= rows; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const uint8_t attr = screen.Attr(row, col);
      const uint8_t* glyph = font.Glyph(screen.Char(row, col));
      for (int y = 0; y < font.height(); ++y) {
        for (int x = 0; x < 8; ++x) {
          const bool on = (glyph[y] >> (7 - x)) & 1;
          image.pixels[size_t((row - 1) * font.height() + y) * 640 + size_t((col - 1) * 8 + x)] =
              on ? pc::kVgaPalette[attr & 15] : pc::kVgaPalette[(attr >> 4) & 7];
        }
      }
    }
  }
  return image;
}

// KORVANE in a window on the X server, with its screen to be looked at as a PNG picture.
class WindowRun {
 public:
  // `later_env` after the run's own settings (a TESSIVAR_SCREENSHOT of its own); what the
  // program says on standard error goes to `stderr` in `dir`.
  WindowRun(const Xvfb& x, const TempDir& dir, const std::string& audio_env,
            const std::string& later_env = "")
      : xdo_("DISPLAY=" + x.display() + " xdotool "), shot_(dir.File("shot.png")) {
    // The X and GL libraries the window loads keep memory to the end, which a leak checker
    // would take for the program's; the headless runs check the program's own.
    const std::string env = "DISPLAY=" + x.display() + " TESSIVAR_FRONTEND=window " + audio_env +
                            " ASAN_OPTIONS=detect_leaks=0 TESSIVAR_SCREENSHOT=" + shot_ + " " +
                            later_env;
    pid_ = ::fork();
    if (pid_ == 0) {
      if (::chdir(dir.path().c_str()) != 0) ::_exit(127);
      ::execl("/bin/sh", "sh", "-c",
              (env + " exec " + RunDir() + "/korvane </dev/null 2>stderr").c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~WindowRun() {
    if (pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0 && SignalProcess(pid_, SIGKILL)) {
      ::waitpid(pid_, nullptr, 0);
    }
  }

  bool Focus() {
    return Shell(xdo_ + "search --sync --name Tessivar windowfocus --sync >/dev/null") == 0;
  }
  bool Key(const std::string& key) { return Shell(xdo_ + "key " + key) == 0; }

  bool AskForScreenshot() { return SignalProcess(pid_, SIGUSR1); }
  bool Screenshot(host::Image& image) {
    ::unlink(shot_.c_str());
    if (!AskForScreenshot()) return false;
    // Written to a file of its own and renamed into place: there, it is whole.
    return testing_support::Within(2, [&] { return std::filesystem::exists(shot_); }) &&
           host::ReadPng(shot_, image);
  }

  // True once the window's picture begins with `want`'s pixels.
  bool Shows(const host::Image& want) {
    host::Image got;
    return Screenshot(got) && Begins(got, want);
  }
  static bool Begins(const host::Image& got, const host::Image& want) {
    return got.width == want.width && got.pixels.size() >= want.pixels.size() &&
           std::equal(want.pixels.begin(), want.pixels.end(), got.pixels.begin());
  }
  bool WaitFor(const host::Image& want) {
    for (int i = 0; i < 100; ++i) {
      if (Shows(want)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // Leaves the credits with a key once they show (the main menu takes no notice of "x"),
  // until the window's picture is one `menu` takes for the main menu; that picture in `got`.
  bool ToMainMenu(const std::function<bool(const host::Image&)>& menu, host::Image& got) {
    for (int i = 0; i < 40; ++i) {
      if (!Key("x")) return false;
      if (Screenshot(got) && menu(got)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    return false;
  }
  bool ToMainMenu(const host::Image& menu) {
    host::Image got;
    return ToMainMenu([&](const host::Image& shown) { return Begins(shown, menu); }, got);
  }
  // F10 and Y, again while the program has not ended (a screen drawing itself, or the exit
  // dialog opening, flushes the keys typed meanwhile, as the PC's programs do): true when it
  // has ended with code 0.
  bool Quit() {
    int status = 0;
    bool ended = false;
    for (int round = 0; round < 10 && !ended; ++round) {
      if ((!Key("F10") || !Key("y")) && round == 0) return false;  // later, the window may be gone
      ended = testing_support::Within(1, [&] { return ::waitpid(pid_, &status, WNOHANG) != 0; });
    }
    pid_ = -1;
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  std::string xdo_, shot_;
  pid_t pid_ = -1;
};

// An X server of the test's own and a folder with the shipped files, for KORVANE's window;
// the main menu as the headless run draws it, with the window's font, to compare.
class Window : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!x.running()) GTEST_SKIP() << "no Xvfb here";
    testing_support::CopyShippedFiles(dir);
  }

  host::Image HeadlessMainMenu() {
    host::PsfFont font;
    std::string error;
    EXPECT_TRUE(font.Load(host::kDefaultFontPath, error)) << error;
    ToMainMenu(headless.host);
    headless.host.Snapshot("menu").Type("4").Idle(1).Type("x").WaitFor("Beep Sounds are").Stop();
    headless.AddShippedFiles();
    EXPECT_EQ(headless.Run(KorvaneMain).kind, RunResult::Stopped);
    // Rows 1 to 24 are the same cell for cell; row 25 has the real clock and date.
    return Expected(headless.host.snapshot("menu"), font, 24);
  }

  Xvfb x;
  TempDir dir;
  Session headless;
};

// With the default sound driver, on a machine that may have no sound card at all.
TEST_F(Window, MainMenuAndPictureMatchTheHeadlessRun) {
  const host::Image menu = HeadlessMainMenu();
  ASSERT_EQ(headless.host.pictures().size(), 1u);
  ::unsetenv("SDL_AUDIODRIVER");
  WindowRun window(x, dir, "");
  ASSERT_TRUE(window.Focus());
  ASSERT_TRUE(window.ToMainMenu(menu)) << "the main menu in the window differs";
  host::Image got;
  ASSERT_TRUE(window.Screenshot(got));
  host::WritePng(got, std::string(TESSIVAR_BUILD_DIR) + "/window-main-menu.png");

  ASSERT_TRUE(window.Key("4"));
  const host::Picture& picture = headless.host.pictures()[0];
  host::Image table;
  table.width = picture.width;
  table.height = picture.height;
  for (uint8_t index : picture.pixels) table.pixels.push_back(picture.palette[index]);
  EXPECT_TRUE(window.WaitFor(table)) << "the picture in the window differs";
  ASSERT_TRUE(window.Key("x"));
  ASSERT_TRUE(window.WaitFor(menu));
  EXPECT_TRUE(window.Quit());
  EXPECT_FALSE(dir.Exists("Table1.chm"));
}

// TESSIVAR_PALETTE=contrast in the window: every text cell of the main menu on the window's
// frame stands at 4.5 : 1 or more.
TEST_F(Window, TheContrastPaletteOnItsFrame) {
  WindowRun window(x, dir, "SDL_AUDIODRIVER=dummy TESSIVAR_PALETTE=contrast");
  ASSERT_TRUE(window.Focus());
  host::Image got;
  const auto menu = [](const host::Image& shown) {  // the frame's grey below the header
    return shown.width == 640 && std::any_of(shown.pixels.begin(), shown.pixels.end(),
                                             [](uint32_t p) { return (p & 0xFFFFFF) == 0xAAAAAA; });
  };
  ASSERT_TRUE(window.ToMainMenu(menu, got));
  std::string where;
  EXPECT_GE(LeastTextContrast(got, 25, where), 4.5) << "at " << where;
  EXPECT_TRUE(window.Quit());
}

// The sound written to a file: the window's tones reach it, and the window lives on.
TEST_F(Window, WithItsSoundOnTheDiskDriver) {
  const host::Image menu = HeadlessMainMenu();
  WindowRun window(x, dir, "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + dir.File("sound.raw"));
  ASSERT_TRUE(window.Focus());
  ASSERT_TRUE(window.ToMainMenu(menu));
  EXPECT_TRUE(window.Quit());
  const std::string sound = dir.Read("sound.raw");
  EXPECT_NE(sound.find_first_not_of('\0'), std::string::npos) << "no tone was written";
}

// A screenshot that cannot be written is said so, and the window lives on.
TEST_F(Window, AScreenshotThatCannotBeWrittenIsSaidSo) {
  const std::string shot = dir.File("no-such-folder/shot.png");
  WindowRun window(x, dir, "SDL_AUDIODRIVER=dummy", "TESSIVAR_SCREENSHOT=" + shot);
  ASSERT_TRUE(window.Focus());
  ASSERT_TRUE(window.AskForScreenshot());
  const std::string said = "tessivar: the screen cannot be written to " + shot + "\n";
  EXPECT_TRUE(testing_support::Within(5, [&] { return dir.Read("stderr") == said; }))
      << dir.Read("stderr");
  EXPECT_TRUE(window.Quit());
}

TEST(WindowWithoutADisplay, TheTerminalTakesOver) {
  TempDir dir;
  Tmux tmux("env -u DISPLAY TESSIVAR_FRONTEND=window " + RunDir() +
                "/tessivar-demo; echo EXIT=$?; sleep 600",
            dir.path());
  ASSERT_TRUE(tmux.WaitFor("Your name?")) << tmux.Capture();
  tmux.SendKeys("Enter");
  tmux.SendKeys("Escape");
  ASSERT_TRUE(tmux.WaitFor("EXIT=0"));
  EXPECT_NE(tmux.Capture().find("no window can be opened"), std::string::npos) << tmux.Capture();
}

}  // namespace

namespace {

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The screenshot's temporary file is made anew beside it: a link planted at the old
// temporary name is never followed, and a failed rename leaves nothing behind. The picture
// is readable as the umask says (a web server of another user serves the site's icons).
TEST(WindowFiles, TheScreenshotNeverWritesThroughALink) {
  TempDir dir;
  host::Image image;
  image.width = 2;
  image.height = 1;
  image.pixels = {0xFF0000, 0x0000FF};
  dir.Write("victim", "keep me");
  std::filesystem::create_symlink(dir.File("victim"), dir.File("shot.png.part"));
  const mode_t mask = ::umask(022);
  ASSERT_TRUE(host::WritePng(image, dir.File("shot.png")));
  ::umask(mask);
  EXPECT_EQ(std::filesystem::status(dir.File("shot.png")).permissions(),
            std::filesystem::perms(0644));
  EXPECT_EQ(dir.Read("victim"), "keep me");
  host::Image back;
  ASSERT_TRUE(host::ReadPng(dir.File("shot.png"), back));
  EXPECT_EQ(back.pixels, image.pixels);
  EXPECT_EQ(FolderEntries(dir.path()),
            (std::vector<std::string>{"shot.png", "shot.png.part", "victim"}));

  std::filesystem::create_directory(dir.File("folder.png"));  // the rename cannot replace it
  EXPECT_FALSE(host::WritePng(image, dir.File("folder.png")));
  EXPECT_EQ(FolderEntries(dir.path()),
            (std::vector<std::string>{"folder.png", "shot.png", "shot.png.part", "victim"}));
}

// A font that is not a regular file, or unpacks past any PSF font, is refused at once with
// a message; the real one loads.
TEST(WindowFiles, AFontIsReadOnlyFromARegularFileOfAFontsSize) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  // 4 MB of zeros, gzipped to a few kilobytes.
  ASSERT_EQ(std::system(("head -c 4000000 /dev/zero | gzip -c >" + dir.File("bomb.gz")).c_str()),
            0);
  struct Case {
    std::string path, message;
  };
  const std::vector<Case> cases = {
      {dir.File("fifo"), "is not a regular file"},
      {"/dev/zero", "is not a regular file"},
      {dir.File("bomb.gz"), "is larger than a PSF font can be (256 KiB)"},
      {dir.File("missing"), "cannot read the font"},
  };
  for (const Case& c : cases) {
    host::PsfFont font;
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(font.Load(c.path, error)) << c.path;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.path << ": " << error;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << c.path;
  }
  host::PsfFont font;
  std::string error;
  EXPECT_TRUE(font.Load(host::kDefaultFontPath, error)) << error;
  EXPECT_EQ(font.height(), 16);
}

}  // namespace
