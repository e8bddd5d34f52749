// The virtual PC in a web page (emscripten): the screen drawn on the page's canvas by the
// window's own painter (the PC's font, colours, blinking and cursor, the pictures pixel for
// pixel), keys from the page's keyboard events through the shared key table, tones as square
// waves on the page's audio clock, and waits that sleep the page until a key comes or the
// time is up. The page itself (web/page.js) scales the canvas, shows the on-screen keys and
// starts the sound at the first gesture; host/web/web_library.js is the bridge to it.
#pragma once

#include <string>
#include <vector>

#include "host/host.h"
#include "host/psf_font.h"
#include "host/screen_painter.h"
#include "host/sound/tone_timeline.h"

namespace host {

class WebHost : public Host {
 public:
  WebHost();
  ~WebHost() override;
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  // Reads the screen font (a PSF file, not gzipped); false and a message when it cannot.
  bool LoadFont(const std::string& path, std::string& error);

  uint64_t NowMicros() override;
  WallTime StartTime() override { return start_time_; }
  void WaitUntil(uint64_t until, WaitReason reason) override;
  void TakeKeys(std::vector<uint16_t>& keys) override;
  void Present(const Frame& frame) override;
  uint64_t Tone(double hz, double ticks) override;
  // The page runs the next program itself: the running one unwinds (Replaced).
  int Exec(const std::string& path) override;
  // Keys the machine cannot take yet stay here, and do not end a wait, until it can.
  void HoldKeys(bool full) override { hold_keys_ = full; }
  bool Steady() override;

  // The 25 rows of the screen last shown, as UTF-8 text (code page 437 as Unicode); while a
  // picture is shown, the rows of its text rendition (blank where it has none).
  const std::string& ScreenText();
  // Waits for the next key, which is taken (between programs: the page's "start again").
  void WaitForAnyKey();

 private:
  void Keep(uint16_t word) { keys_.push_back(word); }
  static int OnKeyDown(int type, const void* event, void* self);
  bool LookChanged();
  bool KeepText(const Frame& frame);

  uint64_t start_micros_ = 0;
  WallTime start_time_;
  PsfFont font_;
  ScreenPainter painter_;
  bool repaint_ = true;
  std::vector<uint8_t> rgba_;  // the pixels drawn again, as the canvas takes them
  int canvas_w_ = 0, canvas_h_ = 0;
  std::vector<uint16_t> keys_;
  bool hold_keys_ = false;
  std::vector<uint8_t> text_;  // the text page last shown, empty while a picture is
  std::string screen_text_;
  bool screen_text_stale_ = true;
  ToneTimeline timeline_;
  bool sounding_ = false;  // the page's audio clock runs
};

}  // namespace host
