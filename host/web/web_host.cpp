#include "host/web/web_host.h"

#include <emscripten/html5.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "host/clock.h"
#include "host/web/browser_keys.h"
#include "pc/cp437.h"

// The page's side: host/web/web_library.js.
extern "C" {
void tessivar_web_wait(int millis);
void tessivar_web_wake();
void tessivar_web_show(const uint8_t* rgba, int width, int height, int left, int top,
                       int area_width, int area_height, int picture, int text_changed);
double tessivar_web_audio_time();
int tessivar_web_look();
void tessivar_web_tone(double hz, double at, double seconds, double start);
}

namespace host {

namespace {

// The stream's time unit, in samples a second; the page's audio clock counts in seconds.
constexpr int kRate = 48000;
// How far ahead of the audio clock a tone after a silence starts, so that the next one of
// its pattern can join it on time even when the page's timers fire late (a page's main
// thread stalls for tens of milliseconds at times: collecting garbage, laying out).
constexpr int64_t kLeadSamples = kRate / 10;

}  // namespace

WebHost::WebHost() : timeline_(kRate) {
  start_micros_ = MonotonicMicros();
  start_time_ = LocalWallTime();
  emscripten_set_keydown_callback(
      EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true,
      [](int type, const EmscriptenKeyboardEvent* event, void* self) -> EM_BOOL {
        return OnKeyDown(type, event, self);
      });
}

WebHost::~WebHost() {
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, true, nullptr);
}

// The page's own font file, read with the file system's calls: a stream would bring the C++
// library's streams and locales into the page (a fifth of its code) and read byte by byte.
bool WebHost::LoadFont(const std::string& path, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  std::string data;
  char buffer[16384];
  ssize_t n = 0;
  while (fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0) data.append(buffer, size_t(n));
  if (fd >= 0) ::close(fd);
  if (fd < 0 || n < 0 || data.empty()) {
    error = "cannot read the font " + path;
    return false;
  }
  return font_.Parse(data, path, error);
}

int WebHost::OnKeyDown(int, const void* raw, void* self) {
  const auto& e = *static_cast<const EmscriptenKeyboardEvent*>(raw);
  const uint16_t word = WordForBrowserKey(
      {e.key, e.code, e.shiftKey != 0, e.ctrlKey != 0, e.altKey != 0, e.metaKey != 0});
  // The programs take no Tab: Tab and Shift+Tab move the focus between the screen and the
  // page's controls, as on any page.
  if (word == 0 || std::string_view(e.key) == "Tab") return false;  // the browser's
  static_cast<WebHost*>(self)->Keep(word);
  tessivar_web_wake();
  return true;  // kept from the browser: F1 to F12, Esc and Backspace included
}

uint64_t WebHost::NowMicros() {
  return MonotonicMicros() - start_micros_;
}

// The look the page asks for (its steady-text and palette controls): bit 0 steady, bit 1
// the contrast palette.
bool WebHost::LookChanged() {
  const int asked = tessivar_web_look();
  ScreenLook look;
  look.steady = (asked & 1) != 0;
  look.contrast = (asked & 2) != 0;
  if (look == painter_.look()) return false;
  painter_.SetLook(look);
  return true;
}

bool WebHost::Steady() {
  return (tessivar_web_look() & 1) != 0;  // as the page asks now
}

void WebHost::WaitUntil(uint64_t until, WaitReason) {
  for (;;) {
    if ((!keys_.empty() && !hold_keys_) || repaint_ || LookChanged()) return;
    const uint64_t now = NowMicros();
    if (now >= until) return;
    // Woken for the blinking only where something blinks.
    const uint64_t wake = painter_.NextChange(now, until);
    tessivar_web_wait(int(std::min<uint64_t>((wake - now + 999) / 1000, 1u << 30)));
    if (NowMicros() >= wake && wake < until) return;  // a blink is due: the frame is shown again
  }
}

void WebHost::TakeKeys(std::vector<uint16_t>& keys) {
  keys.insert(keys.end(), keys_.begin(), keys_.end());
  keys_.clear();
}

void WebHost::Present(const Frame& frame) {
  LookChanged();
  const bool text_changed = KeepText(frame);
  ScreenPainter::Area area = painter_.Paint(frame, font_, NowMicros(), repaint_);
  repaint_ = false;
  if (area.empty()) return;
  const Image& image = painter_.image();
  if (image.width != canvas_w_ || image.height != canvas_h_) {
    canvas_w_ = image.width;
    canvas_h_ = image.height;
    area = ScreenPainter::Area::Whole(image);
  }
  // Only the pixels drawn again go to the canvas, as RGBA rows of the area's width.
  rgba_.resize(size_t(area.width()) * size_t(area.height()) * 4);
  uint8_t* out = rgba_.data();
  for (int y = area.top; y < area.bottom; ++y) {
    const uint32_t* row = &image.pixels[size_t(y) * size_t(image.width)];
    for (int x = area.left; x < area.right; ++x, out += 4) {
      const uint32_t p = row[x];
      out[0] = uint8_t(p >> 16);
      out[1] = uint8_t(p >> 8);
      out[2] = uint8_t(p);
      out[3] = 0xFF;
    }
  }
  tessivar_web_show(rgba_.data(), image.width, image.height, area.left, area.top, area.width(),
                    area.height(), frame.graphics ? 1 : 0, text_changed ? 1 : 0);
}

// Keeps the text the page reads (a picture's is its rendition, where it has one); true where
// the page's copy of it changes: any row but the status line's, which holds the clock.
bool WebHost::KeepText(const Frame& frame) {
  const uint8_t* text = frame.graphics ? frame.picture_text : frame.text;
  if (text == nullptr) {
    if (text_.empty()) return false;
    text_.clear();
    screen_text_stale_ = true;
    return true;
  }
  if (text_.size() == 4000 && std::equal(text_.begin(), text_.end(), text)) return false;
  constexpr size_t kAboveStatusLine = 24 * 80 * 2;
  const bool changed =
      text_.size() != 4000 || !std::equal(text, text + kAboveStatusLine, text_.begin());
  text_.assign(text, text + 4000);
  screen_text_stale_ = true;
  return changed;
}

uint64_t WebHost::Tone(double hz, double ticks) {
  const double seconds = ticks / 18.2;
  const double audio_time = tessivar_web_audio_time();
  // The tones before the sound starts are silent, with the same timing; the first one after
  // it starts a timeline on the audio clock.
  if (audio_time >= 0 && !sounding_) timeline_ = ToneTimeline(kRate);
  sounding_ = audio_time >= 0;
  const uint64_t now = NowMicros();
  const int64_t played = sounding_ ? int64_t(std::floor(audio_time * kRate)) : -1;
  const ToneTimeline::Placed placed = timeline_.Place(seconds, now, played, kLeadSamples);
  const double length = double(placed.samples) / kRate;
  const double starts_at = double(placed.end_micros) / 1e6 - length;
  tessivar_web_tone(hz, sounding_ ? double(placed.start) / kRate : -1, length, starts_at);
  return placed.end_micros;
}

int WebHost::Exec(const std::string& path) {
  throw Replaced{path};
}

const std::string& WebHost::ScreenText() {
  if (!screen_text_stale_) return screen_text_;
  screen_text_.clear();
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col) {
      pc::AppendUtf8(screen_text_,
                     text_.empty() ? U' ' : pc::Cp437ToUnicode(text_[(row * 80 + col) * 2]));
    }
    screen_text_ += '\n';
  }
  screen_text_stale_ = false;
  return screen_text_;
}

void WebHost::WaitForAnyKey() {
  keys_.clear();
  while (keys_.empty()) tessivar_web_wait(1 << 30);
  keys_.clear();
}

}  // namespace host
