// The PC speaker on the sound card: a square wave per tone, the tones of a pattern end to
// end on one stream's timeline (see tone_timeline.h). The sound card is played by a process
// of our own (sound_channel.h), started when a tone comes and ended after a moment of
// silence, so that a program waiting in silence costs nothing, keeps no sound library in
// its memory, and no fault of a sound library can reach it. Where no player or device can
// be had the tones are silent, with the same timing.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/sound/sound_channel.h"
#include "host/sound/tone_timeline.h"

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
  // Plays out what is queued (for at most a second) and ends the player (before the
  // program ends or is replaced by another).
  void Close();
  // What the learner is told afterwards: that there is no sound player ("" when all is well).
  std::string Notice();
  // The player's process while it runs, else -1 (for tests).
  pid_t player() const { return pid_; }
  // Whether every tone queued has been played (for tests).
  bool PlayedOut();

  static constexpr int kRate = kSoundRate;
  // How long the player stays after the last tone has played.
  static constexpr int kLingerMillis = 1500;

 private:
  enum class State { Closed, Opening, Open, Unavailable };
  void Run();
  bool StartPlayer(std::unique_lock<std::mutex>& lock);
  void StopPlayer(std::unique_lock<std::mutex>& lock);
  void LosePlayer(std::unique_lock<std::mutex>& lock, bool reaped);
  uint64_t Place(SoundMessage& tone, double seconds, uint64_t now);
  int64_t Played() const;
  bool Send(const SoundMessage& message);  // false: the player is gone

  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread control_;
  State state_ = State::Closed;
  bool closing_ = false;
  ToneTimeline timeline_;
  int64_t lead_;
  std::vector<SoundMessage> waiting_;  // tones asked for while no player plays
  int64_t queue_end_ = 0;              // the stream position after the last tone
  int64_t base_ = 0;                   // the stream's samples that earlier players took
  bool drained_ = false;
  std::chrono::steady_clock::time_point drained_at_;  // when the last tone had played
  int channel_ = -1;
  SoundShared* shared_ = nullptr;
  pid_t pid_ = -1;
  std::string notice_;
  bool lost_ = false;     // a tone could not reach the player: it is gone
  int players_lost_ = 0;  // players that went without being told to
};

}  // namespace host
