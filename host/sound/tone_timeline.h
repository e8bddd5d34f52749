// Where the tones of a pattern lie on an audio stream, and when the program's wait for each
// one ends. Tones lie end to end: a tone asked for before the last one has played out starts
// on the sample where that one ends. After a silence a tone starts a lead ahead of the
// stream's play position, so that the next tone of its pattern can always join it. The
// program's waits follow this timeline, mapped onto the host clock from the moment the first
// tone of a pattern was asked for, so the screens keep the time the tones take.
#pragma once

#include <cstdint>

namespace host {

class ToneTimeline {
 public:
  struct Placed {
    int64_t start = 0, samples = 0;  // on the stream, in samples
    uint64_t end_micros = 0;         // host time at which the program's wait ends
  };

  explicit ToneTimeline(int rate) : rate_(rate) {}

  // Places a tone of `seconds` asked for at host time `now`, when the stream has taken
  // `played` samples; after a silence it starts `lead` samples ahead of them. Without a
  // stream (played < 0) the stream is taken to play a lead behind the program, exactly in
  // time, so that the waits are the same with sound or without.
  Placed Place(double seconds, uint64_t now, int64_t played, int64_t lead);

  int rate() const { return rate_; }
  int64_t end() const { return end_; }

 private:
  int64_t SamplesAt(uint64_t micros) const;
  uint64_t MicrosAt(int64_t sample) const;

  int rate_;
  int64_t end_ = 0;  // the sample after the last tone placed
  int64_t anchor_sample_ = 0;
  uint64_t anchor_micros_ = 0;
  bool anchored_ = false;
};

}  // namespace host
