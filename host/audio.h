// The PC speaker on the sound card, through SDL2 audio, loaded when the first tone comes: a
// square wave per tone, the phase carried over so that tones join without clicks, the tones
// of a pattern end to end on the stream's timeline (see tone_timeline.h). The device is
// opened on a thread of its own when a tone comes and closed after a moment of silence, so
// that a program waiting in silence costs nothing. Where no library or device can be had the
// tones are silent, with the same timing.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "host/tone_timeline.h"

namespace host {

class Audio {
 public:
  Audio();
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  // Queues a tone asked for at host time `now` (microseconds); returns the host time at which
  // the program's wait for it ends.
  uint64_t Tone(double hz, double seconds, uint64_t now);
  // Plays out what is queued (for at most a second) and closes the device (before the
  // program ends or is replaced by another).
  void Close();
  // What the learner is told afterwards: that there is no sound library ("" when all is well).
  std::string Notice();

  static constexpr int kRate = 44100;
  // How long the device stays open after the last tone has played.
  static constexpr int kLingerMillis = 1500;

 private:
  enum class State { Closed, Opening, Open, Unavailable };
  struct Segment {
    double hz;  // 0: silence
    int64_t samples;
  };
  void Run();
  bool OpenDevice(std::unique_lock<std::mutex>& lock);
  void CloseDevice(std::unique_lock<std::mutex>& lock);
  static void Callback(void* self, uint8_t* stream, int length);
  void Fill(int16_t* out, int samples);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread control_;
  State state_ = State::Closed;
  bool closing_ = false;
  uint32_t device_ = 0;
  ToneTimeline timeline_;
  int64_t lead_;
  std::deque<Segment> queue_;
  int64_t queue_end_ = 0;  // the stream position after the last queued sample
  int64_t played_ = 0;     // samples the device has taken, silence included
  double phase_ = 0;
  std::chrono::steady_clock::time_point drained_at_;  // when the queue last ran dry
  std::string notice_;
};

}  // namespace host
