#include "host/sound/tone_timeline.h"

#include <algorithm>
#include <cmath>

namespace host {

int64_t ToneTimeline::SamplesAt(uint64_t micros) const {
  const auto elapsed = static_cast<long double>(micros) - static_cast<long double>(anchor_micros_);
  return anchor_sample_ + int64_t(std::floor(elapsed * rate_ / 1e6L));
}

uint64_t ToneTimeline::MicrosAt(int64_t sample) const {
  const long double offset = static_cast<long double>(sample - anchor_sample_) * 1e6L / rate_;
  return anchor_micros_ + uint64_t(std::llround(offset));
}

ToneTimeline::Placed ToneTimeline::Place(double seconds, uint64_t now, int64_t played,
                                         int64_t lead) {
  Placed placed;
  placed.samples = std::max<int64_t>(0, std::llround(seconds * rate_));
  // A stream of our own imagining plays a lead behind the program's clock.
  if (played < 0) played = anchored_ ? SamplesAt(now) - lead : 0;
  if (!anchored_ || end_ <= played) {
    // Played out (or the first tone): a new pattern, a lead ahead of the stream.
    placed.start = std::max(end_, played + lead);
    anchor_sample_ = placed.start;
    anchor_micros_ = now;
    anchored_ = true;
  } else {
    placed.start = end_;
  }
  end_ = placed.start + placed.samples;
  placed.end_micros = MicrosAt(end_);
  return placed;
}

}  // namespace host
