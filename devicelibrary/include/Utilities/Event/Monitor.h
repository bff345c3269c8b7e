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
      stopChanged_.notify_all();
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
    return platform::PauseUnless(stopChanged_, lock, pause, [this] { return stop_; });
  }

  void WaitUntilStopped() {
    std::unique_lock lock(mutex_);
    stopChanged_.wait(lock, [this] { return stop_; });
  }

 private:
  std::mutex mutex_;  // Guards stop_.
  std::condition_variable stopChanged_;
  bool stop_ = false;

  std::thread worker_;
};

}  // namespace zelmar::utilities::event
