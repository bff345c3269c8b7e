#pragma once

#include <condition_variable>
#include <mutex>

#include "Platform/Clock.h"

namespace zelmar::utilities {

// Something that happens once. Raising it releases every waiter, present and future.
// A waiter may destroy the signal as soon as it has seen it raised.
class Signal {
 public:
  void Raise();
  bool IsRaised() const;

  void Wait() const;

  // Both return whether the signal was raised. The first is a time-out and the second a pause: see Clock.
  bool WaitFor(platform::Duration timeout) const;
  bool PauseUnlessRaised(platform::Duration pause) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool raised_ = false;
};

}  // namespace zelmar::utilities
