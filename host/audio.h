// The PC speaker on the sound card: SDL2 audio only, square waves played one after the other
// with the phase carried over, so that tones join without clicks. Where no device can be
// opened the tones are silent; their timing is the caller's and stays the same.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace host {

class Audio {
 public:
  Audio();  // opens the device in the background, so that start-up does not wait for it
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  void Tone(double hz, double seconds);
  // Closes the device (before the program is replaced by another).
  void Close();
  bool playing_to_device() const { return device_ != 0; }

 private:
  struct Segment {
    double hz;
    int64_t samples;
  };
  void OpenDevice();
  static void Callback(void* self, uint8_t* stream, int length);
  void Fill(int16_t* out, int samples);

  std::thread opener_;
  std::atomic<uint32_t> device_{0};
  std::atomic<bool> closed_{false};
  int rate_ = 44100;
  std::mutex mutex_;
  std::deque<Segment> queue_;
  double phase_ = 0;
};

}  // namespace host
