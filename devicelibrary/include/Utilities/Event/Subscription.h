#pragma once

#include <memory>
#include <utility>

namespace zelmar::utilities::event {

class HandlerSlot;

// Keeps one handler subscribed. Declare it after the members that the handler uses, so that it goes before them.
class [[nodiscard]] Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::weak_ptr<HandlerSlot> slot) : slot_(std::move(slot)) {}

  Subscription(Subscription&&) noexcept = default;
  Subscription& operator=(Subscription&& other) noexcept;

  ~Subscription() { Unsubscribe(); }

  // Once this returns, the handler is not running on another thread and is never called again. So do not call it while
  // holding a lock that the handler takes. It is safe inside the handler, and after the publisher has gone.
  void Unsubscribe() noexcept;

 private:
  std::weak_ptr<HandlerSlot> slot_;
};

}  // namespace zelmar::utilities::event
