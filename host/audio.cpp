#include "host/audio.h"

#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cmath>

namespace host {

namespace {

constexpr int16_t kAmplitude = 6000;
// A hundredth of a second: SDL's disk driver, which the tests listen to, then takes its
// buffers exactly in time.
constexpr int kBufferSamples = Audio::kRate / 100;
// Between a silence and a tone: the device's buffer, which the callback fills ahead of what
// is heard, and room for the program to wake late, so that the next tone of a pattern is
// always queued before the last one has been taken.
int64_t LeadFor(int buffer_samples) {
  return buffer_samples + Audio::kRate / 50;
}

// The few calls of SDL2's audio, from the library loaded when the first tone comes, so that
// a session that never sounds never loads it (nor the sound servers' libraries behind it).
struct SdlAudio {
  decltype(&SDL_SetHint) SetHint;
  decltype(&SDL_InitSubSystem) InitSubSystem;
  decltype(&SDL_QuitSubSystem) QuitSubSystem;
  decltype(&SDL_OpenAudioDevice) OpenAudioDevice;
  decltype(&SDL_PauseAudioDevice) PauseAudioDevice;
  decltype(&SDL_CloseAudioDevice) CloseAudioDevice;
};

template <typename F>
bool Find(void* library, const char* name, F& function) {
  function = reinterpret_cast<F>(::dlsym(library, name));
  return function != nullptr;
}

// Loaded once for the process and kept; nullptr when the library is not there.
const SdlAudio* LoadSdlAudio() {
  static const SdlAudio* loaded = []() -> const SdlAudio* {
    void* library = ::dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    static SdlAudio sdl;
    if (!Find(library, "SDL_SetHint", sdl.SetHint) ||
        !Find(library, "SDL_InitSubSystem", sdl.InitSubSystem) ||
        !Find(library, "SDL_QuitSubSystem", sdl.QuitSubSystem) ||
        !Find(library, "SDL_OpenAudioDevice", sdl.OpenAudioDevice) ||
        !Find(library, "SDL_PauseAudioDevice", sdl.PauseAudioDevice) ||
        !Find(library, "SDL_CloseAudioDevice", sdl.CloseAudioDevice)) {
      return nullptr;
    }
    return &sdl;
  }();
  return loaded;
}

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

Audio::Audio() : timeline_(kRate), lead_(LeadFor(kBufferSamples)) {
  // Signals are the main thread's to take: the sound threads (this one and SDL's, which
  // it starts) block them all, so that a request to end is never caught where no one
  // looks at it, and one held back across the hand-over stays held.
  sigset_t all, old;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &old);
  control_ = std::thread([this] { Run(); });
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

Audio::~Audio() {
  Close();
}

uint64_t Audio::Tone(double hz, double seconds, uint64_t now) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (state_ == State::Unavailable || closing_) {
    return timeline_.Place(seconds, now, -1, lead_).end_micros;
  }
  const int64_t queue_end = queue_.empty() ? played_ : queue_end_;
  const ToneTimeline::Placed placed = timeline_.Place(seconds, now, played_, lead_);
  if (placed.start > queue_end) queue_.push_back(Segment{0, placed.start - queue_end});
  queue_.push_back(Segment{hz, placed.samples});
  queue_end_ = placed.start + placed.samples;
  if (state_ == State::Closed) changed_.notify_all();
  return placed.end_micros;
}

void Audio::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  using Clock = std::chrono::steady_clock;
  for (;;) {
    if (state_ == State::Closed && !queue_.empty() && !closing_) {
      if (!OpenDevice(lock)) continue;
    }
    if (closing_) break;
    if (state_ != State::Open) {
      changed_.wait(lock);
      continue;
    }
    if (!queue_.empty()) {
      changed_.wait(lock);  // the callback says when the queue has run dry
      continue;
    }
    const Clock::time_point until = drained_at_ + std::chrono::milliseconds(kLingerMillis);
    if (Clock::now() >= until) {
      CloseDevice(lock);
    } else {
      changed_.wait_until(lock, until);
    }
  }
  // Closing: what is queued plays out, for at most a second, then the device goes.
  const Clock::time_point give_up = Clock::now() + std::chrono::seconds(1);
  while (state_ == State::Open && !queue_.empty() && Clock::now() < give_up) {
    changed_.wait_until(lock, give_up);
  }
  if (state_ == State::Open) {
    lock.unlock();
    // The last samples are still in the device's buffer: let them be heard.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000 * 2 * lead_ / kRate));
    lock.lock();
    CloseDevice(lock);
  }
}

bool Audio::OpenDevice(std::unique_lock<std::mutex>& lock) {
  state_ = State::Opening;
  lock.unlock();
  SDL_AudioDeviceID device = 0;
  int64_t lead = lead_;
  const SdlAudio* sdl = LoadSdlAudio();
  if (sdl != nullptr) {
    QuietStderr quiet;
    sdl->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (sdl->InitSubSystem(SDL_INIT_AUDIO) == 0) {
      SDL_AudioSpec want{}, have{};
      want.freq = kRate;
      want.format = AUDIO_S16SYS;
      want.channels = 1;
      want.samples = kBufferSamples;
      want.callback = &Audio::Callback;
      want.userdata = this;
      // SDL converts rate, format and buffer size: the callback always fills 441 samples
      // (a device allowed to change the size was given a buffer smaller than it filled).
      device = sdl->OpenAudioDevice(nullptr, 0, &want, &have, 0);
      if (device != 0) lead = LeadFor(have.samples);
      if (device == 0) sdl->QuitSubSystem(SDL_INIT_AUDIO);  // the audio alone, never the rest
    }
  }
  lock.lock();
  if (device == 0) {
    state_ = State::Unavailable;
    queue_.clear();
    if (sdl == nullptr)
      notice_ = "tessivar: the SDL2 library is not there: the tones were silent\n";
    return false;
  }
  device_ = device;
  lead_ = lead;
  state_ = State::Open;
  drained_at_ = std::chrono::steady_clock::now();
  sdl->PauseAudioDevice(device, 0);
  return true;
}

void Audio::CloseDevice(std::unique_lock<std::mutex>& lock) {
  const SDL_AudioDeviceID device = device_;
  device_ = 0;
  state_ = State::Closed;
  lock.unlock();
  const SdlAudio* sdl = LoadSdlAudio();
  sdl->CloseAudioDevice(device);  // waits for the callback, which takes the lock
  sdl->QuitSubSystem(SDL_INIT_AUDIO);
  lock.lock();
}

void Audio::Close() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  if (control_.joinable()) control_.join();
}

std::string Audio::Notice() {
  std::lock_guard<std::mutex> lock(mutex_);
  return notice_;
}

void Audio::Callback(void* self, uint8_t* stream, int length) {
  static_cast<Audio*>(self)->Fill(reinterpret_cast<int16_t*>(stream), length / 2);
}

void Audio::Fill(int16_t* out, int samples) {
  std::lock_guard<std::mutex> lock(mutex_);
  const bool had_sound = !queue_.empty();
  for (int i = 0; i < samples; ++i) {
    while (!queue_.empty() && queue_.front().samples <= 0) queue_.pop_front();
    if (queue_.empty()) {
      out[i] = 0;
      phase_ = 0;
      continue;
    }
    Segment& segment = queue_.front();
    --segment.samples;
    if (segment.hz <= 0) {
      out[i] = 0;
      phase_ = 0;
      continue;
    }
    out[i] = phase_ < 0.5 ? kAmplitude : int16_t(-kAmplitude);
    phase_ += segment.hz / kRate;
    phase_ -= std::floor(phase_);
  }
  while (!queue_.empty() && queue_.front().samples <= 0) queue_.pop_front();
  played_ += samples;
  if (had_sound && queue_.empty()) {
    drained_at_ = std::chrono::steady_clock::now();
    changed_.notify_all();
  }
}

}  // namespace host
