#include "support/Services/ShortenedClock.h"

#include <algorithm>
#include <mutex>
#include <thread>
#include <utility>

#include "Platform/Immortal.h"

namespace zelmar::test {

using platform::Duration;

class ShortenedClock final : public platform::Clock {
 public:
  static ShortenedClock& Instance() {
    static const platform::Immortal<ShortenedClock> clock;
    return *clock;
  }

  platform::TimePoint Now() override { return system_.Now(); }

  Duration PauseLength(Duration pause) override {
    const std::lock_guard lock(mutex);
    for (PauseRecorder* recorder : recorders) {
      recorder->pauses_.push_back(pause);
    }
    return std::chrono::round<Duration>(pause * factors.pause);
  }

  Duration TimeoutLength(Duration timeout) override {
    const std::lock_guard lock(mutex);
    for (PauseRecorder* recorder : recorders) {
      recorder->timeouts_.push_back(timeout);
    }
    return std::max(std::chrono::round<Duration>(timeout * factors.timeout), std::min(timeout, factors.timeoutFloor));
  }

  // The system's clock would round each of the many short pauses up to a millisecond.
  void Sleep(Duration pause) override { std::this_thread::sleep_for(PauseLength(pause)); }

  std::mutex mutex;
  ClockFactors factors;
  std::vector<PauseRecorder*> recorders;

 private:
  platform::Clock& system_ = platform::Service<platform::Clock>::Get();
};

void InstallShortenedClock() { platform::Service<platform::Clock>::Install(ShortenedClock::Instance()); }

ScopedClockFactors::ScopedClockFactors(ClockFactors factors) {
  const std::lock_guard lock(ShortenedClock::Instance().mutex);
  previous_ = std::exchange(ShortenedClock::Instance().factors, factors);
}

ScopedClockFactors::~ScopedClockFactors() {
  const std::lock_guard lock(ShortenedClock::Instance().mutex);
  ShortenedClock::Instance().factors = previous_;
}

PauseRecorder::PauseRecorder() {
  const std::lock_guard lock(ShortenedClock::Instance().mutex);
  ShortenedClock::Instance().recorders.push_back(this);
}

PauseRecorder::~PauseRecorder() {
  const std::lock_guard lock(ShortenedClock::Instance().mutex);
  std::erase(ShortenedClock::Instance().recorders, this);
}

std::vector<Duration> PauseRecorder::Pauses() const {
  const std::lock_guard lock(ShortenedClock::Instance().mutex);
  return pauses_;
}

std::vector<Duration> PauseRecorder::Timeouts() const {
  const std::lock_guard lock(ShortenedClock::Instance().mutex);
  return timeouts_;
}

std::size_t PauseRecorder::Count(Duration pause) const {
  return static_cast<std::size_t>(std::ranges::count(Pauses(), pause));
}

}  // namespace zelmar::test
