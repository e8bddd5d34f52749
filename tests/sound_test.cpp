// The tones as the sound card gets them: SDL's disk driver writes the stream the device would
// play, and the system's own tone patterns, run on the real clock, must lie in it end to end.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "host/clock.h"
#include "host/sound/audio.h"
#include "korvane/quiz.h"
#include "korvane/screen_frame.h"
#include "pc/machine.h"
#include "tests/support/pty.h"
#include "tests/support/session.h"

namespace {

// The virtual PC on the real clock with nothing but a sound card.
class SoundOnlyHost : public host::Host {
 public:
  uint64_t NowMicros() override { return host::MonotonicMicros() - start_; }
  host::WallTime StartTime() override { return host::LocalWallTime(); }
  void WaitUntil(uint64_t until, host::WaitReason) override {
    const uint64_t now = NowMicros();
    if (until > now) std::this_thread::sleep_for(std::chrono::microseconds(until - now));
  }
  void TakeKeys(std::vector<uint16_t>&) override {}
  void Present(const host::Frame&) override {}
  uint64_t Tone(double hz, double ticks) override {
    return last_end = audio.Tone(hz, ticks / 18.2, NowMicros());
  }
  int Exec(const std::string&) override { return ENOEXEC; }

  host::Audio audio;
  uint64_t last_end = 0;  // when the program's wait for the latest tone ends

 private:
  uint64_t start_ = host::MonotonicMicros();
};

struct Pattern {
  const char* name;
  void (*play)();
  std::vector<std::pair<double, double>> tones;  // Hz, ticks
};

std::vector<int16_t> ReadSamples(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<int16_t> samples;
  int16_t s = 0;
  while (in.read(reinterpret_cast<char*>(&s), sizeof s)) samples.push_back(s);
  return samples;
}

// The runs of samples of one sign, as (first sample, length); 0 is a run of its own.
std::vector<std::pair<size_t, size_t>> Runs(const std::vector<int16_t>& s, size_t from, size_t to) {
  std::vector<std::pair<size_t, size_t>> runs;
  auto sign = [](int16_t v) { return (v > 0) - (v < 0); };
  for (size_t i = from; i < to;) {
    size_t j = i;
    while (j < to && sign(s[j]) == sign(s[i])) ++j;
    runs.push_back({i, j - i});
    i = j;
  }
  return runs;
}

TEST(Sound, PatternsLieEndToEndOnTheStream) {
  const std::vector<Pattern> patterns = {
      {"wrong-answer buzz", WrongAnswerBuzz, {}},
      {"five chirps", FiveChirps, {}},
  };
  for (const Pattern& pattern : patterns) {
    SCOPED_TRACE(pattern.name);
    testing_support::TempDir dir;
    const std::string file = dir.File("stream.raw");
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);

    // What the pattern asks for, from the headless host.
    std::vector<std::pair<double, double>> asked;
    {
      host::HeadlessHost headless;
      pc::Machine machine(headless, pc::AdapterKind::Vga);
      pc::SetCurrentMachine(&machine);
      BeepSetting = "ON";
      pattern.play();
      for (const host::ToneRecord& t : headless.tones()) asked.push_back({t.hz, t.ticks});
      pc::SetCurrentMachine(nullptr);
    }
    ASSERT_GE(asked.size(), 10u);

    SoundOnlyHost real;
    uint64_t waited = 0, scheduled = 0;
    {
      pc::Machine machine(real, pc::AdapterKind::Vga);
      pc::SetCurrentMachine(&machine);
      const uint64_t start = real.NowMicros();
      pattern.play();
      waited = real.NowMicros() - start;
      scheduled = real.last_end - start;
      pc::SetCurrentMachine(nullptr);
    }
    real.audio.Close();
    const std::vector<int16_t> s = ReadSamples(file);

    // The program waited as long as the ticks of its tones.
    double ticks = 0;
    int64_t samples = 0;
    for (const auto& [hz, t] : asked) {
      ticks += t;
      samples += std::llround(t / 18.2 * host::Audio::kRate);
    }
    // The waits end where the tones do, whatever the machine's load: the last tone ends the
    // ticks of them all after the first was asked for, the waits never drifting; and the
    // program waited until then, woken late at most by a busy machine's moment.
    EXPECT_NEAR(double(scheduled), ticks / 18.2 * 1e6, 3000);
    EXPECT_GE(waited, scheduled);
    EXPECT_LT(waited, scheduled + 30000);

    // The sound is one unbroken stretch exactly as long as its tones.
    size_t first = 0, last = s.size();
    while (first < s.size() && s[first] == 0) ++first;
    while (last > first && s[last - 1] == 0) --last;
    ASSERT_LT(first, s.size()) << "nothing was heard";
    EXPECT_EQ(int64_t(last - first), samples);
    for (const auto& [at, length] : Runs(s, first, last)) {
      if (s[at] == 0) ADD_FAILURE() << "silence of " << length << " samples at " << at - first;
    }

    // Each tone's half waves inside it have the length of its frequency.
    size_t begin = first;
    for (const auto& [hz, t] : asked) {
      const size_t end = begin + size_t(std::llround(t / 18.2 * host::Audio::kRate));
      const double half = host::Audio::kRate / (2 * hz);
      const auto runs = Runs(s, begin, std::min(end, last));
      ASSERT_GE(runs.size(), 3u) << hz << " Hz at " << begin - first;
      for (size_t i = 1; i + 1 < runs.size(); ++i) {
        EXPECT_GE(double(runs[i].second), std::floor(half)) << hz << " Hz at " << begin - first;
        EXPECT_LE(double(runs[i].second), std::ceil(half)) << hz << " Hz at " << begin - first;
      }
      begin = end;
    }
  }
}

// SDL's dummy driver (what a machine without sound gets when asked for it) takes the
// tones and closes without a fault: it once wrote past the device's buffer.
TEST(Sound, TheDummyDriverPlaysAndCloses) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  SoundOnlyHost real;
  {
    pc::Machine machine(real, pc::AdapterKind::Vga);
    pc::SetCurrentMachine(&machine);
    BeepSetting = "ON";
    const uint64_t start = real.NowMicros();
    FiveChirps();
    EXPECT_GT(real.NowMicros() - start, 100000u);  // the tones keep their timing
    pc::SetCurrentMachine(nullptr);
  }
  real.audio.Close();
  EXPECT_EQ(real.audio.Notice(), "");
}

// The state letter of a process (Z: a zombie); 0 where there is none.
char ProcessState(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(in, stat);
  const size_t paren = stat.rfind(')');
  return paren == std::string::npos || paren + 2 >= stat.size() ? 0 : stat[paren + 2];
}

// Whether every thread of `pid` has ended, so that its files are closed: gone, or a zombie
// whose threads are all gone (its first thread may be a zombie while the others still run).
bool Ended(pid_t pid) {
  const char state = ProcessState(pid);
  if (state != 'Z') return state == 0;
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  if (!in.is_open()) return true;  // reaped meanwhile
  for (std::string line; std::getline(in, line);) {
    if (line == "Threads:\t1") return true;
  }
  return false;
}

using testing_support::Within;

// A player killed during a tone is reaped at once, and a new one plays the next tone, even one
// given after it went and before it was reaped; nothing is said of it. The player stays 1.5 s
// after the last tone has played, the playing out of the device's buffer counted in.
TEST(Sound, APlayerThatGoesIsReplacedAndOneThatLingersGoesInTime) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  host::Audio audio;
  audio.Tone(440, 2, host::MonotonicMicros());
  ASSERT_TRUE(Within(5, [&] { return audio.player() > 0; }));
  const pid_t first = audio.player();
  ASSERT_TRUE(testing_support::SignalProcess(first, SIGKILL));
  ASSERT_TRUE(Within(5, [&] { return Ended(first); }));
  audio.Tone(880, 0.2, host::MonotonicMicros());
  EXPECT_TRUE(Within(0.5, [&] { return ProcessState(first) == 0; })) << ProcessState(first);
  ASSERT_TRUE(Within(5, [&] { return audio.player() > 0 && audio.player() != first; }));
  const pid_t second = audio.player();
  ASSERT_TRUE(Within(5, [&] { return audio.PlayedOut(); }));  // until it plays in step
  const uint64_t end = audio.Tone(660, 0.1, host::MonotonicMicros());
  ASSERT_TRUE(Within(5, [&] { return ProcessState(second) == 0; }));
  const double lingered = double(host::MonotonicMicros() - end) / 1e6;
  EXPECT_GT(lingered, 1.4);
  EXPECT_LT(lingered, 1.6) << lingered;  // 1.63 to 1.65 when its playing out came after
  audio.Close();
  EXPECT_EQ(audio.Notice(), "");
}

}  // namespace
