#include "host/audio.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>

namespace host {

namespace {

constexpr int16_t kAmplitude = 6000;

// Sound libraries may print their complaints on stderr, which is the terminal the program
// draws on; keep them off it while the device is opened.
class QuietStderr {
 public:
  QuietStderr() : saved_(::dup(2)) {
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
      ::dup2(null, 2);
      ::close(null);
    }
  }
  ~QuietStderr() {
    if (saved_ >= 0) {
      ::dup2(saved_, 2);
      ::close(saved_);
    }
  }

 private:
  int saved_;
};

}  // namespace

Audio::Audio() {
  opener_ = std::thread([this] { OpenDevice(); });
}

Audio::~Audio() {
  Close();
}

void Audio::OpenDevice() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    SDL_Quit();
    return;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = rate_;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = &Audio::Callback;
  want.userdata = this;
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    SDL_Quit();
    return;
  }
  rate_ = have.freq;
  if (closed_) {
    SDL_CloseAudioDevice(device);
    SDL_Quit();
    return;
  }
  device_ = device;
  SDL_PauseAudioDevice(device, 0);
}

void Audio::Close() {
  closed_ = true;
  if (opener_.joinable()) opener_.join();
  // The last tone is played out (for at most a second), not cut off.
  for (int waited = 0; device_ != 0 && waited < 200; ++waited) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (queue_.empty()) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (const uint32_t device = device_.exchange(0)) {
    SDL_CloseAudioDevice(device);
    SDL_Quit();  // also frees what SDL keeps for its hints
  }
}

void Audio::Tone(double hz, double seconds) {
  if (device_ == 0) return;  // silent: the caller keeps the time
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.push_back(Segment{hz, int64_t(std::llround(seconds * rate_))});
}

void Audio::Callback(void* self, uint8_t* stream, int length) {
  static_cast<Audio*>(self)->Fill(reinterpret_cast<int16_t*>(stream), length / 2);
}

void Audio::Fill(int16_t* out, int samples) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (int i = 0; i < samples; ++i) {
    while (!queue_.empty() && queue_.front().samples <= 0) queue_.pop_front();
    if (queue_.empty()) {
      out[i] = 0;
      phase_ = 0;
      continue;
    }
    Segment& tone = queue_.front();
    out[i] = phase_ < 0.5 ? kAmplitude : int16_t(-kAmplitude);
    phase_ += tone.hz / rate_;
    phase_ -= std::floor(phase_);
    --tone.samples;
  }
}

}  // namespace host
