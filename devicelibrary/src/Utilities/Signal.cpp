#include "Utilities/Signal.h"

namespace zelmar::utilities {

void Signal::Raise() {
  // Notifying under the lock keeps a waiter from destroying the signal in the middle of this call.
  const std::lock_guard lock(mutex_);
  raised_ = true;
  changed_.notify_all();
}

bool Signal::IsRaised() const {
  const std::lock_guard lock(mutex_);
  return raised_;
}

void Signal::Wait() const {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return raised_; });
}

bool Signal::WaitFor(platform::Duration timeout) const {
  std::unique_lock lock(mutex_);
  return platform::WaitFor(changed_, lock, timeout, [this] { return raised_; });
}

bool Signal::PauseUnlessRaised(platform::Duration pause) const {
  std::unique_lock lock(mutex_);
  return platform::PauseUnless(changed_, lock, pause, [this] { return raised_; });
}

}  // namespace zelmar::utilities
