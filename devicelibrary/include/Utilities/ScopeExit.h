#pragma once

#include <utility>

namespace zelmar::utilities {

// Runs an action, which must not throw, when it is destroyed. Moving it moves that duty, so a queued job can carry one
// to release its waiter whether the job runs or is dropped.
//
//   const ScopeExit release([&] { busy_ = false; });
template <typename Action>
class [[nodiscard]] ScopeExit {
 public:
  explicit ScopeExit(Action action) : action_(std::move(action)) {}

  ScopeExit(ScopeExit&& other) noexcept
      : action_(std::move(other.action_)), armed_(std::exchange(other.armed_, false)) {}
  ScopeExit& operator=(ScopeExit&&) = delete;

  ~ScopeExit() {
    if (armed_) {
      action_();
    }
  }

  // The action will not run.
  void Dismiss() { armed_ = false; }

 private:
  Action action_;
  bool armed_ = true;
};

}  // namespace zelmar::utilities
