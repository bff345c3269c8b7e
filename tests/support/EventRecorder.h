#pragma once

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

#include "Utilities/Event/Subscriber.h"
#include "Utilities/Event/Subscription.h"
#include "support/Eventually.h"

namespace zelmar::test {

// Keeps the events that reach it, from any thread.
template <typename T>
class EventRecorder : public utilities::event::Subscriber<T> {
 public:
  // To be subscribed by the test, or fed through Add.
  EventRecorder() = default;

  // Subscribes to a publisher, a monitor, or anything else that has Subscribe.
  template <typename Source>
  explicit EventRecorder(Source& source) {
    subscription_ = source.Subscribe(this);
  }

  ~EventRecorder() override { subscription_.Unsubscribe(); }

  void OnEvent(void*, const utilities::event::EventArgs<T>& args) final { Add(args.value); }

  void Add(T event) {
    const std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
  }

  std::vector<T> Events() const {
    const std::lock_guard lock(mutex_);
    return events_;
  }

  // Returns the events so far, and forgets them.
  std::vector<T> Take() {
    const std::lock_guard lock(mutex_);
    return std::exchange(events_, {});
  }

  std::size_t Count() const {
    const std::lock_guard lock(mutex_);
    return events_.size();
  }

  // Both return false if patience runs out first.
  [[nodiscard]] bool WaitForCount(std::size_t atLeast) const {
    return Eventually([&] { return Count() >= atLeast; });
  }

  template <typename Predicate>
  [[nodiscard]] bool WaitFor(Predicate matches) const {
    return Eventually([&] { return std::ranges::any_of(Events(), matches); });
  }

 private:
  mutable std::mutex mutex_;
  std::vector<T> events_;

  utilities::event::Subscription subscription_;
};

}  // namespace zelmar::test
