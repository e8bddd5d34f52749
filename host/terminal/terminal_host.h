// The virtual PC on a real terminal (ncursesw) and sound card (SDL2 audio): the text page
// drawn cell by cell from video memory, the terminal's keys decoded into BIOS words, the
// speaker's tones played, and the terminal restored on every way out.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "host/host.h"
#include "host/screen_look.h"
#include "host/signals.h"
#include "host/sound/audio.h"
#include "host/terminal/key_decoder.h"
#include "host/terminal/picture_view.h"
#include "host/terminal/screen_writer.h"

namespace host {

class TerminalHost : public Host {
 public:
  // Takes over the terminal; nullptr and a message when standard input or output is not
  // a terminal, or the terminal cannot be used.
  static std::unique_ptr<TerminalHost> Open(std::string& error);
  ~TerminalHost() override;

  uint64_t NowMicros() override;
  WallTime StartTime() override { return start_time_; }
  void WaitUntil(uint64_t until, WaitReason reason) override;
  void TakeKeys(std::vector<uint16_t>& keys) override;
  void Present(const Frame& frame) override;
  uint64_t Tone(double hz, double ticks) override;
  int Exec(const std::string& path) override;
  int PendingSignal() override;
  void RemoveAtEnd(const std::string& path) override { SetFileToRemove(path); }
  void HoldKeys(bool full) override { hold_keys_ = full; }
  bool Steady() override { return look_.steady; }

  // Gives the terminal back as it was (also done by the destructor).
  void Restore();
  // The terminal took nothing more at the end: nothing else may be written to it.
  bool Stalled() const { return stalled_; }

 private:
  TerminalHost();
  bool Start(std::string& error);
  void ReadInput();
  void HandleResize();
  void DrawText(const Frame& frame);
  // The 80 x 25 cells of `cells`; `bright_backgrounds`: bit 7 of an attribute is a bright
  // background, not blinking.
  bool DrawCells(const uint8_t* cells, bool monochrome, bool bright_backgrounds);
  void PutCell(int i, uint8_t ch, uint8_t attr, bool monochrome, bool bright_backgrounds);
  void DrawPicture(const Frame& frame);
  void DrawNotice();
  void SetupColours();
  void SetConsolePalette();
  CellLook LookFor(uint8_t attr, bool monochrome, bool bright_backgrounds) const;
  void ReadableColours(int fg, int bg, CellLook& look) const;
  void ForgetScreen();
  // Where the terminal can show only cells, pictures are shown by their text renditions.
  enum class Pictures { Auto, Text, Blocks };
  void AskWhatTheTerminalShows();
  void AwaitAnswers(uint64_t micros);
  void CursorStyle(const char* capability, int style);
  void GiveBackStalled();
  bool PicturesAsText();
  PictureView* PictureDrawer();  // loaded when first asked for; nullptr when it cannot be

  std::string notices_;  // what the learner is told once the terminal is given back
  uint64_t start_micros_ = 0;
  WallTime start_time_;
  KeyDecoder decoder_;
  std::vector<uint16_t> keys_;
  bool hold_keys_ = false;  // the machine takes no keys now: stdin is not read
  std::unique_ptr<Audio> audio_;
  std::unique_ptr<PictureView> picture_;
  bool picture_failed_ = false;
  ScreenWriter writer_;
  std::array<uint32_t, 2000> shown_{};  // each cell as it is seen (see SeenAs)
  bool need_clear_ = true;
  bool shown_valid_ = false;
  bool showing_picture_ = false;
  bool too_small_ = false;
  uint64_t shown_picture_ = 0;  // the serial of the picture last drawn
  Pictures pictures_ = Pictures::Auto;
  bool pictures_decided_ = false, pictures_as_text_ = false;
  uint64_t asked_at_ = 0;  // when the terminal was asked what it shows (0: not asked)

  bool active_ = false;
  bool stalled_ = false;
  ScreenLook look_;
  int colour_mode_ = 0;  // 0 none, 8, 16, 256 or direct
  // On the Linux console: its palette set to the PC's while the program runs, and the codes
  // that give it back its own.
  bool console_palette_ = false;
  bool linux_colours_ = false;  // TERM=linux: the console's colours are the PC's (console_colours_)
  uint32_t console_colours_[16] = {};
  std::string console_restore_;
  int last_cursor_row_ = -1, last_cursor_col_ = -1, last_cursor_visible_ = -1;
};

}  // namespace host
