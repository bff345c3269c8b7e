#pragma once

#include <concepts>
#include <memory>
#include <utility>

namespace zelmar::utilities {

// Like std::function<void()>, but move-only, so that it can own what cannot be copied.
class Job {
 public:
  Job() = default;

  template <typename Action>
  requires(!std::same_as<Action, Job> && std::invocable<Action&>) Job(Action action)
      : callable_(std::make_unique<Holder<Action>>(std::move(action))) {}

  explicit operator bool() const { return callable_ != nullptr; }

  // An empty job does nothing.
  void operator()() {
    if (callable_) {
      callable_->Call();
    }
  }

 private:
  struct Callable {
    virtual ~Callable() = default;
    virtual void Call() = 0;
  };

  template <typename Action>
  struct Holder final : Callable {
    explicit Holder(Action&& held) : action(std::move(held)) {}
    void Call() override { action(); }

    Action action;
  };

  std::unique_ptr<Callable> callable_;
};

}  // namespace zelmar::utilities
