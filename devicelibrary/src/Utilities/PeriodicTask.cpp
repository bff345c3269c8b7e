#include "Utilities/PeriodicTask.h"

#include <algorithm>
#include <memory>

#include "Utilities/Exceptions.h"

namespace zelmar::utilities {
namespace {

constexpr std::chrono::milliseconds ShortestPeriod{1};

}  // namespace

PeriodicTask::PeriodicTask(Job task, std::chrono::milliseconds period)
    : timer_([this, shared = std::make_shared<Job>(std::move(task)), pause = std::max(period, ShortestPeriod)] {
        while (!stop_.PauseUnlessRaised(pause)) {
          RunGuarded([&] { queue_.Post([shared] { (*shared)(); }); });
        }
      }) {}

PeriodicTask::~PeriodicTask() {
  queue_.Stop();
  stop_.Raise();
  timer_.join();
}

}  // namespace zelmar::utilities
