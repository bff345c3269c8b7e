#pragma once

#include <atomic>
#include <list>
#include <mutex>
#include <thread>

#include "Platform/Clock.h"
#include "Utilities/Job.h"
#include "Utilities/Signal.h"

namespace zelmar::device {

// Owns the threads of short-lived tasks, and the signal that tells them, and any other long wait, to end.
class BackgroundTasks {
 public:
  BackgroundTasks() = default;
  ~BackgroundTasks() { Join(); }

  // Runs the task on a thread of its own; what it throws is printed. Returns false, and drops the task, after Stop.
  bool Run(utilities::Job task);

  // Returns false, at once, if the pause was cut short by Stop. Any thread may pause here.
  bool Pause(platform::Duration pause) const { return !stopped_.PauseUnlessRaised(pause); }

  bool IsStopped() const { return stopped_.IsRaised(); }
  const utilities::Signal& Stopped() const { return stopped_; }

  // Does not wait.
  void Stop() { stopped_.Raise(); }

  // Stops, and waits for every task. Not to be called from one.
  void Join();

 private:
  struct Worker {
    std::thread thread;
    std::atomic<bool> finished = false;
  };

  void ReapFinished();

  utilities::Signal stopped_;
  std::mutex mutex_;  // Guards workers_.
  std::list<Worker> workers_;
};

}  // namespace zelmar::device
