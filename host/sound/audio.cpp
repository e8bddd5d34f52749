#include "host/sound/audio.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "host/clock.h"
#include "host/modules.h"

extern char** environ;

namespace host {

namespace {

// Before the player has said what its device needs: a hundredth of a second's buffer, and
// room for the program to wake late.
constexpr int64_t kFirstLead = kSoundRate / 100 + kSoundRate / 50;

// A descriptor above those the player takes its channel and page on.
int Above(int fd) {
  if (fd < 0) return -1;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
  ::close(fd);
  return moved;
}

bool Receive(int channel, SoundMessage& message, int timeout_ms) {
  pollfd fd{channel, POLLIN, 0};
  if (::poll(&fd, 1, timeout_ms) <= 0) return false;
  return ::recv(channel, &message, sizeof message, 0) == ssize_t(sizeof message);
}

// The player, with its channel on descriptor 3 and the page on 4, nothing of the terminal's,
// and the signals as a new program has them.
pid_t Spawn(const std::string& path, int channel, int page) {
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&files, channel, kSoundChannelFd);
  posix_spawn_file_actions_adddup2(&files, page, kSoundSharedFd);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigfillset(&defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  char* argv[] = {const_cast<char*>(kSoundProgram), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, path.c_str(), &files, &attributes, argv, environ) != 0) pid = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&files);
  return pid;
}

}  // namespace

Audio::Audio() : timeline_(kRate), lead_(kFirstLead) {
  // Signals are the main thread's to take: the sound thread blocks them all, so that a
  // request to end is never caught where no one looks at it, and one held back across the
  // hand-over stays held.
  sigset_t all, old;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &old);
  control_ = std::thread([this] { Run(); });
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

Audio::~Audio() {
  Close();
}

int64_t Audio::Played() const {
  return state_ == State::Open ? base_ + shared_->taken.load() : base_;
}

bool Audio::PlayedOut() {
  std::lock_guard<std::mutex> lock(mutex_);
  return Played() >= queue_end_;
}

bool Audio::Send(const SoundMessage& message) {
  if (::send(channel_, &message, sizeof message, MSG_NOSIGNAL | MSG_DONTWAIT) >= 0) return true;
  return errno != EPIPE && errno != ECONNRESET && errno != ENOTCONN;  // else the player is gone
}

uint64_t Audio::Tone(double hz, double seconds, uint64_t now) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (state_ == State::Unavailable || closing_) {
    return timeline_.Place(seconds, now, -1, lead_).end_micros;
  }
  SoundMessage tone;
  tone.kind = SoundMessage::kTone;
  tone.hz = hz;
  const uint64_t end = Place(tone, seconds, now);
  if (state_ != State::Open || !Send(tone)) {
    lost_ = lost_ || state_ == State::Open;  // for a new player to play it
    waiting_.push_back(tone);
  }
  drained_ = false;
  changed_.notify_all();
  return end;
}

// Puts `tone` on the stream's timeline after what is queued, and returns when the program's
// wait for it ends.
uint64_t Audio::Place(SoundMessage& tone, double seconds, uint64_t now) {
  const ToneTimeline::Placed placed = timeline_.Place(seconds, now, Played(), lead_);
  queue_end_ = placed.start + placed.samples;
  tone.start = placed.start - base_;
  tone.samples = placed.samples;
  return placed.end_micros;
}

void Audio::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  using Clock = std::chrono::steady_clock;
  while (!closing_) {
    if (state_ == State::Closed && !waiting_.empty()) {
      StartPlayer(lock);
      continue;
    }
    if (state_ != State::Open) {
      changed_.wait(lock);
      continue;
    }
    const bool reaped = pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == pid_;
    if (reaped || lost_) {
      LosePlayer(lock, reaped);
      continue;
    }
    // Until the last tone has played, then a moment of silence, then the player goes.
    // (and a look, ten times a second, whether the player is still there)
    if (const int64_t left = queue_end_ - Played(); left > 0) {
      changed_.wait_for(lock, std::chrono::microseconds(
                                  std::min<int64_t>(left * 1'000'000 / kRate + 5'000, 100'000)));
      continue;
    }
    if (!drained_) {
      drained_ = true;
      drained_at_ = Clock::now();
    }
    // The linger ends when the player has gone: what it takes after it is told (the last
    // samples still in the device, the playing out of twice its lead, and the closing of the
    // device, some 40 ms) is part of it.
    const auto ending = std::chrono::microseconds(3 * lead_ * 1'000'000 / kRate + 40'000);
    const Clock::time_point until =
        drained_at_ + std::chrono::milliseconds(kLingerMillis) -
        std::min<Clock::duration>(ending, std::chrono::milliseconds(kLingerMillis));
    if (Clock::now() >= until) {
      StopPlayer(lock);
    } else {
      changed_.wait_until(lock, until);
    }
  }
  if (state_ == State::Open) StopPlayer(lock);  // it plays out what is queued first
}

bool Audio::StartPlayer(std::unique_lock<std::mutex>& lock) {
  state_ = State::Opening;
  lock.unlock();
  const std::string path = ProgramFolder() + "/modules/" + kSoundProgram;
  int pair[2] = {-1, -1};
  const bool paired = ::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) == 0;
  const int channel = paired ? Above(pair[0]) : -1, theirs = paired ? Above(pair[1]) : -1;
  const int page = Above(::memfd_create("tessivar-sound", MFD_CLOEXEC));
  void* shared = MAP_FAILED;
  if (page >= 0 && ::ftruncate(page, sizeof(SoundShared)) == 0) {
    shared = ::mmap(nullptr, sizeof(SoundShared), PROT_READ | PROT_WRITE, MAP_SHARED, page, 0);
  }
  pid_t pid = -1;
  SoundMessage said;
  if (channel >= 0 && theirs >= 0 && shared != MAP_FAILED) {
    new (shared) SoundShared();
    pid = Spawn(path, theirs, page);
  }
  if (theirs >= 0) ::close(theirs);
  if (page >= 0) ::close(page);
  constexpr int kOpenMillis = 5000;
  const bool opened =
      pid > 0 && Receive(channel, said, kOpenMillis) && said.kind == SoundMessage::kOpened;
  lock.lock();
  pid_ = pid;
  channel_ = channel;
  shared_ = shared == MAP_FAILED ? nullptr : static_cast<SoundShared*>(shared);
  if (!opened) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
      notice_ = "tessivar: the sound player " + path + " is not there: the tones were silent\n";
    } else if (pid <= 0 || said.kind != SoundMessage::kUnavailable) {
      notice_ =
          "tessivar: the sound player could not start (is the SDL2 library there?): the "
          "tones were silent\n";
    }
    StopPlayer(lock);
    state_ = State::Unavailable;
    waiting_.clear();
    return false;
  }
  lead_ = said.lead;
  state_ = State::Open;
  drained_ = false;
  for (const SoundMessage& tone : waiting_) Send(tone);
  waiting_.clear();
  return true;
}

// A player that has gone (a crash, a kill): reaped at once (`reaped`: it is already). The
// tones it held are lost with it; those given since it went, which it never took (they could
// not reach it, or came while it was being stopped), start a new one on a stream of its own,
// placed from now. After kMaxLost players the tones are silent, and the learner is told at
// the end.
void Audio::LosePlayer(std::unique_lock<std::mutex>& lock, bool reaped) {
  constexpr int kMaxLost = 3;
  lost_ = false;
  if (reaped) pid_ = -1;  // never waited for or signalled again
  StopPlayer(lock);
  std::vector<SoundMessage> since;
  since.swap(waiting_);
  timeline_ = ToneTimeline(kRate);
  queue_end_ = base_;
  if (++players_lost_ >= kMaxLost) {
    state_ = State::Unavailable;
    notice_ = "tessivar: the sound player stopped " + std::to_string(players_lost_) +
              " times: the tones after were silent\n";
    return;
  }
  const uint64_t now = MonotonicMicros();
  for (SoundMessage tone : since) {
    Place(tone, double(tone.samples) / kRate, now);
    waiting_.push_back(tone);
  }
}

// Tells the player to play out what it has and end, and waits for it (three seconds at
// most, then it is killed).
void Audio::StopPlayer(std::unique_lock<std::mutex>& lock) {
  base_ = Played();
  state_ = State::Closed;
  const pid_t pid = pid_;
  const int channel = channel_;
  SoundShared* shared = shared_;
  pid_ = -1;
  channel_ = -1;
  shared_ = nullptr;
  lock.unlock();
  if (channel >= 0) {
    SoundMessage close;
    close.kind = SoundMessage::kClose;
    (void)!::send(channel, &close, sizeof close, MSG_NOSIGNAL);
    SoundMessage ignored;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < give_up) {
      pollfd fd{channel, POLLIN, 0};
      if (::poll(&fd, 1, 100) > 0 && ::recv(channel, &ignored, sizeof ignored, 0) <= 0) break;
    }
    ::close(channel);
  }
  if (pid > 0) {
    bool ended = false;
    for (int i = 0; i < 200 && !ended; ++i) {
      ended = ::waitpid(pid, nullptr, WNOHANG) == pid;
      if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!ended) {
      ::kill(pid, SIGKILL);  // our own child, not yet waited for, which did not end when told
      ::waitpid(pid, nullptr, 0);
    }
  }
  if (shared != nullptr) ::munmap(shared, sizeof(SoundShared));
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

}  // namespace host
