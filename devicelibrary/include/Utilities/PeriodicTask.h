#pragma once

#include <chrono>
#include <thread>

#include "Utilities/Job.h"
#include "Utilities/Signal.h"
#include "Utilities/TaskQueue.h"

namespace zelmar::utilities {

// Runs a task once every period, first after one period, until it is destroyed. Runs never overlap: those that fall due
// during a slow one follow it back to back.
class PeriodicTask {
 public:
  // A period below 1 ms counts as 1 ms.
  PeriodicTask(Job task, std::chrono::milliseconds period);

  // Waits for a run in progress, unless that run is the caller.
  ~PeriodicTask();

  PeriodicTask(const PeriodicTask&) = delete;
  PeriodicTask& operator=(const PeriodicTask&) = delete;

 private:
  TaskQueue queue_;
  Signal stop_;
  std::thread timer_;
};

}  // namespace zelmar::utilities
