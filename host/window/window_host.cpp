#include "host/window/window_host.h"

#include <SDL.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "host/clock.h"
#include "host/screen_look.h"
#include "host/settings.h"
#include "host/signals.h"
#include "host/window/sdl_keys.h"
#include "pc/cp437.h"

namespace host {

namespace {

// The monitor's shape: every picture fills a 4:3 screen.
constexpr int kLogicalWidth = 640, kLogicalHeight = 480;

}  // namespace

std::unique_ptr<WindowHost> WindowHost::Open(std::string& error) {
  std::unique_ptr<WindowHost> host(new WindowHost());
  if (!host->Start(error)) return nullptr;
  return host;
}

bool WindowHost::Start(std::string& error) {
  if (start_micros_ == 0) StartClock();
  ScreenLook look;
  if (!LookFromSettings(look, error)) return false;
  painter_.SetLook(look);
  const char* font = std::getenv("TESSIVAR_FONT");
  if (!font_.Load(font && *font ? font : kDefaultFontPath, error)) {
    error = "tessivar: " + error + " (Debian's console-data package has it)";
    return false;
  }
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("tessivar: no window can be opened: ") + SDL_GetError();
    SDL_Quit();
    return false;
  }
  // Drivers that draw nowhere to be seen are no window, unless asked for by name.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if ((driver == "offscreen" || driver == "dummy") && !std::getenv("SDL_VIDEODRIVER")) {
    error = "tessivar: no window can be opened: there is no display";
    Close();
    return false;
  }
  window_ = SDL_CreateWindow("Tessivar", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kLogicalWidth, kLogicalHeight, SDL_WINDOW_RESIZABLE);
  // The screen changes a few cells at a time: SDL's own software renderer draws that for
  // next to nothing, where a GL driver without a GPU (llvmpipe) spends a core's worth of
  // threads on every frame. Smooth scaling, or a driver asked for by name, takes SDL's pick.
  std::string unchosen;  // said before the window opens (CheckSettings)
  const bool smooth = Choice("TESSIVAR_SCALING", {"integer", "smooth"}, unchosen) == 1;
  if (!smooth && !std::getenv("SDL_RENDER_DRIVER")) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (!window_ || !renderer_) {
    error = std::string("tessivar: no window can be opened: ") + SDL_GetError();
    Close();
    return false;
  }
  SDL_RenderSetLogicalSize(renderer_, kLogicalWidth, kLogicalHeight);
  if (smooth) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  } else {
    SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
  }
  SDL_StartTextInput();
  if (const char* shot = std::getenv("TESSIVAR_SCREENSHOT")) screenshot_path_ = shot;
  InstallSignalHandlers(nullptr);
  audio_ = std::make_unique<Audio>();
  return true;
}

void WindowHost::StartClock() {
  start_micros_ = MonotonicMicros();
  start_time_ = LocalWallTime();
}

WindowHost::~WindowHost() {
  Close();
}

void WindowHost::Close() {
  if (audio_) audio_->Close();
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  SDL_Quit();
  RemoveSignalHandlers();
}

uint64_t WindowHost::NowMicros() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return uint64_t(t.tv_sec) * 1000000 + uint64_t(t.tv_nsec) / 1000 - start_micros_;
}

void WindowHost::HandleEvent(const void* raw) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
  switch (e.type) {
    case SDL_QUIT:
      SetPendingEndSignal(SIGHUP);  // the window closed, as a terminal hangs up
      break;
    case SDL_KEYDOWN: {
      const SDL_Keycode sym = e.key.keysym.sym;
      const uint16_t mod = e.key.keysym.mod;
      if (sym == SDLK_RETURN && (mod & KMOD_ALT)) {
        fullscreen_ = !fullscreen_;
        SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        dirty_ = true;
        break;
      }
      if (const uint16_t word = WordForSdlKey(sym, mod)) keys_.push_back(word);
      break;
    }
    case SDL_TEXTINPUT: {
      if (SDL_GetModState() & (KMOD_CTRL | KMOD_ALT)) break;  // taken as a key already
      std::string_view text = e.text.text;
      while (!text.empty()) {
        char32_t c = 0;
        const int length = pc::DecodeUtf8(text, c);
        if (length <= 0) break;
        if (const uint16_t word = WordForText(c)) keys_.push_back(word);
        text.remove_prefix(size_t(length));
      }
      break;
    }
    case SDL_WINDOWEVENT:
      dirty_ = true;
      break;
    default:
      break;
  }
}

void WindowHost::WaitUntil(uint64_t until, WaitReason) {
  for (;;) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(&event);
    // A window shown anew (uncovered, resized) is drawn again by the next frame.
    if (!keys_.empty() || PendingEndSignal() || dirty_) return;
    const uint64_t now = NowMicros();
    if (now >= until) return;
    // Woken for the blinking only where something blinks.
    const uint64_t wake = painter_.NextChange(now, until);
    const uint64_t wait = wake - now;
    const int millis = int(std::min<uint64_t>((wait + 999) / 1000, 1u << 30));
    if (SDL_WaitEventTimeout(&event, millis)) HandleEvent(&event);
    DrainWake();
    if (NowMicros() >= wake && wake < until) return;  // a blink is due: the frame is shown again
  }
}

void WindowHost::TakeKeys(std::vector<uint16_t>& keys) {
  keys.insert(keys.end(), keys_.begin(), keys_.end());
  keys_.clear();
}

void WindowHost::Present(const Frame& frame) {
  if (!renderer_) {
    dirty_ = false;
    return;
  }
  const bool screenshot = TakeScreenshotRequest() && !screenshot_path_.empty();
  // Said behind the window, on the terminal it was started from; the window goes on.
  if (screenshot &&
      !WritePng(RenderFrame(frame, font_, true, false, painter_.look()), screenshot_path_)) {
    std::fprintf(stderr, "tessivar: the screen cannot be written to %s\n",
                 Printable(screenshot_path_).c_str());
  }
  ScreenPainter::Area area = painter_.Paint(frame, font_, NowMicros(), dirty_);
  if (area.empty()) return;  // nothing looks different
  const Image& image = painter_.image();
  if (!texture_ || texture_w_ != image.width || texture_h_ != image.height) {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 image.width, image.height);
    texture_w_ = image.width;
    texture_h_ = image.height;
    if (!texture_) return;
    area = ScreenPainter::Area::Whole(image);
  }
  // Only the pixels that changed go up to the texture.
  const SDL_Rect changed{area.left, area.top, area.width(), area.height()};
  SDL_UpdateTexture(texture_, &changed,
                    &image.pixels[size_t(area.top) * size_t(image.width) + size_t(area.left)],
                    image.width * 4);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);  // stretched to the 4:3 screen
  SDL_RenderPresent(renderer_);
  dirty_ = false;
}

uint64_t WindowHost::Tone(double hz, double ticks) {
  return audio_->Tone(hz, ticks / 18.2, NowMicros());
}

int WindowHost::Exec(const std::string& path) {
  // As in the terminal: a request to end before the hand-over ends this program, one
  // during it waits for the next program's handlers.
  BlockEndSignals();
  if (PendingEndSignal()) {
    InstallSignalHandlers(nullptr);
    return EINTR;
  }
  // The next program opens a window of its own.
  Close();
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  ::execv(path.c_str(), argv);
  const int err = errno;
  std::string error;
  if (!Start(error)) InstallSignalHandlers(nullptr);  // no window again: the program ends
  return err;
}

int WindowHost::PendingSignal() {
  return PendingEndSignal();
}

}  // namespace host
