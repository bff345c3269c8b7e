#include "Utilities/TaskQueue.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "Platform/Clock.h"
#include "Platform/Immortal.h"
#include "Utilities/Exceptions.h"

namespace zelmar::utilities {
namespace {

constexpr std::chrono::milliseconds StartPause{50};
constexpr std::chrono::seconds StopTimeout{1};

// A thread cannot join itself, so one process-wide queue, made on first need, does it for those that would have to.
void JoinElsewhere(std::thread worker) {
  static const platform::Immortal<TaskQueue> joiner;
  joiner->Post([worker = std::move(worker)]() mutable { worker.join(); });
}

}  // namespace

// Jobs are run and destroyed without the mutex, because both may call back into the queue.
struct TaskQueue::State {
  void Work() {
    while (std::optional<Job> job = AwaitJob()) {
      RunGuarded(*job);
      job.reset();
      const std::lock_guard lock(mutex);
      busy = false;
      changed.notify_all();
    }
  }

  // Gives nothing once the queue has been stopped.
  std::optional<Job> AwaitJob() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return stopped || !jobs.empty(); });
    if (stopped) {
      return std::nullopt;
    }
    std::optional<Job> job = std::move(jobs.front());
    jobs.pop_front();
    busy = true;
    return job;
  }

  void DropJobsAndStop() {
    std::deque<Job> dropped;  // Declared before the lock, so destroyed after its release.
    const std::lock_guard lock(mutex);
    stopped = true;
    dropped.swap(jobs);
    changed.notify_all();
  }

  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Job> jobs;
  bool busy = false;
  bool stopped = false;
};

TaskQueue::TaskQueue() : state_(std::make_shared<State>()), worker_([state = state_] { state->Work(); }) {
  platform::Sleep(StartPause);
}

TaskQueue::~TaskQueue() {
  state_->DropJobsAndStop();
  if (IsWorkerThread()) {
    JoinElsewhere(std::move(worker_));
  } else {
    worker_.join();
  }
}

bool TaskQueue::Post(Job job) {
  // The job may destroy this queue before the call has returned.
  const std::shared_ptr<State> state = state_;
  const std::lock_guard lock(state->mutex);
  if (state->stopped) {
    return false;
  }
  state->jobs.push_back(std::move(job));
  state->changed.notify_all();
  return true;
}

void TaskQueue::Stop() {
  // A dropped job may hold the last reference to the owner of this queue.
  const std::shared_ptr<State> state = state_;
  const bool calledByJob = IsWorkerThread();
  state->DropJobsAndStop();
  if (!calledByJob) {
    std::unique_lock lock(state->mutex);
    platform::WaitFor(state->changed, lock, StopTimeout, [&state] { return !state->busy; });
  }
}

bool TaskQueue::IsIdle() const {
  const std::lock_guard lock(state_->mutex);
  return !state_->busy && state_->jobs.empty();
}

bool TaskQueue::IsBusy() const {
  const std::lock_guard lock(state_->mutex);
  return state_->busy;
}

std::size_t TaskQueue::WaitingCount() const {
  const std::lock_guard lock(state_->mutex);
  return state_->jobs.size();
}

bool TaskQueue::IsWorkerThread() const { return std::this_thread::get_id() == workerId_; }

}  // namespace zelmar::utilities
