// The sound process: opens the sound card, plays the tones its program sends as square
// waves on one stream (the phase carried over, so that tones that join have no click), and
// ends when told, or when its program has gone.
#include <SDL.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <deque>
#include <mutex>
#include <thread>

#include "host/sound/sound_channel.h"

namespace {

constexpr int16_t kAmplitude = 6000;
// A hundredth of a second: SDL's disk driver, which the tests listen to, then takes its
// buffers exactly in time.
constexpr int kBufferSamples = host::kSoundRate / 100;

struct Player {
  host::SoundShared* shared = nullptr;
  std::mutex mutex;
  std::deque<host::SoundMessage> tones;  // in the order of their start
  double phase = 0;

  void Fill(int16_t* out, int samples) {
    std::lock_guard<std::mutex> lock(mutex);
    const int64_t from = shared->taken.load();
    for (int i = 0; i < samples; ++i) {
      const int64_t at = from + i;
      while (!tones.empty() && tones.front().start + tones.front().samples <= at) tones.pop_front();
      if (tones.empty() || tones.front().start > at || tones.front().hz <= 0) {
        out[i] = 0;
        phase = 0;
        continue;
      }
      out[i] = phase < 0.5 ? kAmplitude : int16_t(-kAmplitude);
      phase += tones.front().hz / host::kSoundRate;
      phase -= std::floor(phase);
    }
    shared->taken.store(from + samples);
  }

  bool Queued() {
    std::lock_guard<std::mutex> lock(mutex);
    const int64_t at = shared->taken.load();
    return !tones.empty() && tones.back().start + tones.back().samples > at;
  }
};

void Callback(void* self, uint8_t* stream, int length) {
  static_cast<Player*>(self)->Fill(reinterpret_cast<int16_t*>(stream), length / 2);
}

bool Say(const host::SoundMessage& message) {
  return ::send(host::kSoundChannelFd, &message, sizeof message, MSG_NOSIGNAL) ==
         ssize_t(sizeof message);
}

// Plays what is queued, for a second at most, then lets the device's buffer be heard.
void PlayOut(Player& player, int lead) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (player.Queued() && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1000 * 2 * lead / host::kSoundRate));
}

}  // namespace

int main() {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives its program
  void* page = ::mmap(nullptr, sizeof(host::SoundShared), PROT_READ | PROT_WRITE, MAP_SHARED,
                      host::kSoundSharedFd, 0);
  if (page == MAP_FAILED) return 1;
  Player player;
  player.shared = static_cast<host::SoundShared*>(page);

  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_AudioDeviceID device = 0;
  SDL_AudioSpec want{}, have{};
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    want.freq = host::kSoundRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kBufferSamples;
    want.callback = Callback;
    want.userdata = &player;
    // SDL converts rate, format and buffer size: the callback always fills 441 samples.
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  }
  host::SoundMessage opened;
  opened.kind = device ? host::SoundMessage::kOpened : host::SoundMessage::kUnavailable;
  // The device's buffer, which the callback fills ahead of what is heard, and room for the
  // program to wake late, so that the next tone of a pattern is always queued in time.
  opened.lead = device ? have.samples + host::kSoundRate / 50 : 0;
  if (!Say(opened) || device == 0) return 0;
  SDL_PauseAudioDevice(device, 0);

  for (;;) {
    host::SoundMessage message;
    const ssize_t n = ::recv(host::kSoundChannelFd, &message, sizeof message, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n != ssize_t(sizeof message) || message.kind == host::SoundMessage::kClose) {
      if (n == ssize_t(sizeof message)) PlayOut(player, opened.lead);
      break;
    }
    if (message.kind == host::SoundMessage::kTone && message.samples > 0) {
      std::lock_guard<std::mutex> lock(player.mutex);
      player.tones.push_back(message);
    }
  }
  SDL_CloseAudioDevice(device);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return 0;
}
