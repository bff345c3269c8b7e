#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

#include "Platform/Service.h"

namespace zelmar::platform {

using Duration = std::chrono::microseconds;
using TimePoint = std::chrono::steady_clock::time_point;

// Decides how long waits really take. It tells two kinds apart:
//  - a pause is meant to run out (a poll period, a device's settling time);
//  - a time-out limits the wait for something that normally comes first (a reply).
class Clock {
 public:
  virtual ~Clock() = default;

  virtual TimePoint Now() = 0;
  virtual Duration PauseLength(Duration pause) = 0;
  virtual Duration TimeoutLength(Duration timeout) = 0;

  // A pause that nothing cuts short. It lasts at least as long as asked.
  virtual void Sleep(Duration pause) = 0;
};

inline TimePoint Now() { return Service<Clock>::Get().Now(); }

inline void Sleep(Duration pause) { Service<Clock>::Get().Sleep(pause); }

// The length to hand to a system call that takes a time-out.
inline Duration TimeoutLength(Duration timeout) { return Service<Clock>::Get().TimeoutLength(timeout); }

// Pauses, unless `woken` becomes true first. Returns `woken()`.
template <typename Predicate>
bool PauseUnless(std::condition_variable& changed, std::unique_lock<std::mutex>& lock, Duration pause,
                 Predicate woken) {
  return changed.wait_for(lock, Service<Clock>::Get().PauseLength(pause), std::move(woken));
}

// Waits for `ready` until the time-out runs out. Returns `ready()`.
template <typename Predicate>
bool WaitFor(std::condition_variable& changed, std::unique_lock<std::mutex>& lock, Duration timeout, Predicate ready) {
  return changed.wait_for(lock, TimeoutLength(timeout), std::move(ready));
}

// A time-out that spans several steps.
class Deadline {
 public:
  explicit Deadline(Duration timeout) : end_(Now() + TimeoutLength(timeout)) {}

  bool Passed() const { return Now() >= end_; }

 private:
  TimePoint end_;
};

}  // namespace zelmar::platform
