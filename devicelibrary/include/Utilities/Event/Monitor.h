#pragma once

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "Platform/Clock.h"
#include "Utilities/Event/Publisher.h"
#include "Utilities/Exceptions.h"

namespace zelmar::utilities::event {

// A publisher with a worker thread. Its owner starts and stops it from one thread.
// A subclass calls Stop in its own destructor, before the members that Run uses are gone.
template <typename T>
class Monitor : private Publisher<T> {
 public:
  virtual ~Monitor() {
    RunGuarded([this] { Stop(); });
  }

  using Publisher<T>::Subscribe;

  // Does nothing if the monitor is already running.
  virtual void Start() {
    const std::lock_guard lock(mutex_);
    if (!worker_.joinable()) {
      stop_ = false;
      worker_ = std::thread([this] { RunGuarded([this] { Run(); }); });
    }
  }

  // Returns once Run has returned. Throws std::system_error on the monitor's own thread.
  void Stop() {
    {
      const std::lock_guard lock(mutex_);
      stop_ = true;
      changed_.notify_all();
      if (worker_.get_id() == std::this_thread::get_id()) {
        throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
      }
    }
    if (worker_.joinable()) {
      worker_.join();
    }
  }

 protected:
  using Publisher<T>::Publish;

  // The worker's loop, typically `while (!PauseUnlessStopped(period)) { ... }`.
  virtual void Run() = 0;

  // Returns whether Stop has been called, at once if it has.
  bool PauseUnlessStopped(platform::Duration pause) {
    std::unique_lock lock(mutex_);
    return platform::PauseUnless(changed_, lock, pause, [this] { return stop_; });
  }

  void WaitUntilStopped() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return stop_; });
  }

  // For a worker that has nothing to do until something happens: ends its present wait in WaitUntilWokenOrStopped, or
  // else its next one. Any thread may call it, at any time.
  void Wake() {
    const std::lock_guard lock(mutex_);
    woken_ = true;
    changed_.notify_all();
  }

  // Waits until Wake or Stop has been called since the last wait ended. Returns whether Stop has been called.
  bool WaitUntilWokenOrStopped() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return stop_ || woken_; });
    woken_ = false;
    return stop_;
  }

 private:
  std::mutex mutex_;  // Guards stop_ and woken_.
  std::condition_variable changed_;
  bool stop_ = false;
  bool woken_ = false;

  std::thread worker_;
};

}  // namespace zelmar::utilities::event
