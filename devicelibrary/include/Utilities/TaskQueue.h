#pragma once

#include <cstddef>
#include <memory>
#include <thread>

#include "Utilities/Job.h"

namespace zelmar::utilities {

// Runs jobs one at a time, in the order of posting, on a thread of its own. What a job throws is printed, and the queue
// goes on. A job that will never run is destroyed at once, so its captures can release whoever waits for it.
//
// Every operation may be called from any thread, the queue's own included.
class TaskQueue {
 public:
  // Pauses 50 ms for the worker to start.
  TaskQueue();

  // Stops, and waits for the running job however long it takes. When that job is the caller, the worker ends as the job
  // returns, and another thread joins it.
  ~TaskQueue();

  TaskQueue(const TaskQueue&) = delete;
  TaskQueue& operator=(const TaskQueue&) = delete;

  // Returns false, and drops the job, if the queue has been stopped.
  bool Post(Job job);

  // Drops the waiting jobs, and gives the running one up to a second to end.
  void Stop();

  // No job is running and none is waiting.
  bool IsIdle() const;

  // A job is running.
  bool IsBusy() const;

  // The jobs that have yet to start.
  std::size_t WaitingCount() const;

  bool IsWorkerThread() const;

 private:
  struct State;

  std::shared_ptr<State> state_;  // Shared with the worker, which outlives a queue that one of its jobs destroys.
  std::thread worker_;
  const std::thread::id workerId_ = worker_.get_id();  // A job may ask while the destructor is joining worker_.
};

}  // namespace zelmar::utilities
