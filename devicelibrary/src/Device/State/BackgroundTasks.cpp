/*
 * Runs each task on a thread of its own and keeps the threads in a list until they are joined,
 * either by a later Run once they have finished or by Join.
 */
#include "Device/State/BackgroundTasks.h"

#include <utility>

#include "Utilities/Exceptions.h"

namespace zelmar::device {

bool BackgroundTasks::Run(utilities::Job task) {
  const std::lock_guard lock(mutex_);
  // Checked under the lock: Join stops first and takes the list afterwards, so a task is either in
  // that list or refused here.
  if (IsStopped()) {
    return false;
  }
  ReapFinished();

  // Listed only once its thread exists, since creating one can fail.
  std::list<Worker> created(1);
  Worker& worker = created.front();
  worker.thread = std::thread([&worker, task = std::move(task)]() mutable {
    utilities::RunGuarded(utilities::Job(std::move(task)));
    worker.finished = true;
  });
  // Splicing moves the list node itself, so the reference that the thread holds stays valid.
  workers_.splice(workers_.end(), created);
  return true;
}

void BackgroundTasks::Join() {
  Stop();
  std::list<Worker> workers;
  {
    const std::lock_guard lock(mutex_);
    workers.swap(workers_);
  }
  // Joined without the lock, since a task that calls Run would otherwise wait for it forever.
  for (Worker& worker : workers) {
    worker.thread.join();
  }
}

void BackgroundTasks::ReapFinished() {
  workers_.remove_if([](Worker& worker) {
    if (!worker.finished) {
      return false;
    }
    worker.thread.join();
    return true;
  });
}

}  // namespace zelmar::device
