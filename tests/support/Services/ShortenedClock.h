#pragma once

#include <cstddef>
#include <vector>

#include "Platform/Clock.h"

namespace zelmar::test {

// What the tests' clock multiplies lengths by.
struct ClockFactors {
  double pause = 1.0 / 50;
  double timeout = 1.0 / 10;

  // No time-out is shortened below this, so that a loaded machine does not trip it.
  platform::Duration timeoutFloor = std::chrono::milliseconds(250);
};

// Wraps the installed clock.
void InstallShortenedClock();

// Changes the factors for the waits that begin while it lives.
//
//   const ScopedClockFactors patient({.timeout = 100});
class ScopedClockFactors {
 public:
  explicit ScopedClockFactors(ClockFactors factors);
  ~ScopedClockFactors();

  ScopedClockFactors(const ScopedClockFactors&) = delete;
  ScopedClockFactors& operator=(const ScopedClockFactors&) = delete;

 private:
  ClockFactors previous_;
};

// Notes the pauses and time-outs that any thread asks for while it lives, at their full length.
class PauseRecorder {
 public:
  PauseRecorder();
  ~PauseRecorder();

  PauseRecorder(const PauseRecorder&) = delete;
  PauseRecorder& operator=(const PauseRecorder&) = delete;

  std::vector<platform::Duration> Pauses() const;
  std::vector<platform::Duration> Timeouts() const;

  // How many of the pauses had this length.
  std::size_t Count(platform::Duration pause) const;

 private:
  friend class ShortenedClock;

  // Guarded by the clock's mutex.
  std::vector<platform::Duration> pauses_;
  std::vector<platform::Duration> timeouts_;
};

}  // namespace zelmar::test
