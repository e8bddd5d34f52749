// What a program and its sound process share. The process (modules/tessivar-sound beside the
// programs) opens the sound card through SDL2 and plays the tones the program sends it; it
// is started for the tones and ends after their silence, so that the program itself never
// loads SDL or the sound servers' libraries, and gives their memory back when it ends.
#pragma once

#include <atomic>
#include <cstdint>

namespace host {

// In a page both map: how far the device has played the process's stream.
struct SoundShared {
  std::atomic<int64_t> taken{0};  // samples the device has taken, silence included
};
static_assert(std::atomic<int64_t>::is_always_lock_free, "shared between processes");

// On a socket pair, one message a packet.
struct SoundMessage {
  enum Kind : int32_t {
    kTone = 1,         // program: play `hz` for `samples` from `start` of the stream
    kClose = 2,        // program: play out what is queued (a second at most), then end
    kOpened = 3,       // process: the device is open and needs a lead of `lead` samples
    kUnavailable = 4,  // process: no device can be opened
  };
  int32_t kind = 0;
  int32_t lead = 0;
  double hz = 0;
  int64_t start = 0, samples = 0;  // on the stream, from the process's start
};

// Where the process finds them.
inline constexpr int kSoundChannelFd = 3;
inline constexpr int kSoundSharedFd = 4;
inline constexpr char kSoundProgram[] = "tessivar-sound";
inline constexpr int kSoundRate = 44100;

}  // namespace host
