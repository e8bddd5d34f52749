// The virtual PC in a window of its own (SDL2): the text screen in the PC's 8 x 16 character
// cells and colours with its blinking, the pictures pixel for pixel at the monitor's 4:3
// shape, scaled with the window, full screen on Alt+Enter; the same sound as the terminal.
#pragma once

#include <memory>
#include <string>

#include "host/frame_image.h"
#include "host/host.h"
#include "host/png_file.h"
#include "host/psf_font.h"
#include "host/screen_painter.h"
#include "host/signals.h"
#include "host/sound/audio.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace host {

class WindowHost : public Host {
 public:
  // Opens the window; nullptr and a message when there is no display or no font.
  static std::unique_ptr<WindowHost> Open(std::string& error);
  ~WindowHost() override;

  uint64_t NowMicros() override;
  WallTime StartTime() override { return start_time_; }
  void WaitUntil(uint64_t until, WaitReason reason) override;
  void TakeKeys(std::vector<uint16_t>& keys) override;
  void Present(const Frame& frame) override;
  uint64_t Tone(double hz, double ticks) override;
  int Exec(const std::string& path) override;
  int PendingSignal() override;
  bool Steady() override { return painter_.look().steady; }
  void RemoveAtEnd(const std::string& path) override { SetFileToRemove(path); }

 private:
  WindowHost() = default;
  bool Start(std::string& error);
  void StartClock();
  void Close();
  void HandleEvent(const void* event);
  void Draw();

  uint64_t start_micros_ = 0;
  WallTime start_time_;
  PsfFont font_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int texture_w_ = 0, texture_h_ = 0;
  std::unique_ptr<Audio> audio_;
  std::vector<uint16_t> keys_;
  bool dirty_ = true;
  ScreenPainter painter_;
  bool fullscreen_ = false;
  std::string screenshot_path_;
};

}  // namespace host
