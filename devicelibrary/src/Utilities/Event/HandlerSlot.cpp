#include "Utilities/Event/HandlerSlot.h"

#include <algorithm>
#include <utility>

#include "Utilities/ScopeExit.h"

namespace zelmar::utilities::event {

HandlerSlot::HandlerSlot(HandlerList::Handler handler)
    : handler_(std::make_shared<const HandlerList::Handler>(std::move(handler))) {}

void HandlerSlot::Call(void* sender, const void* args) {
  SharedHandler handler = Enter();
  if (!handler) {
    return;
  }
  const ScopeExit leave([&] {
    handler.reset();  // First, so that the handler's captures are gone by the time a waiting Release returns.
    Leave();
  });
  (*handler)(sender, args);
}

void HandlerSlot::Release() {
  SharedHandler released;  // Declared before the lock, so destroyed after its release.
  std::unique_lock lock(mutex_);
  released.swap(handler_);
  const auto ownCalls = static_cast<std::size_t>(std::ranges::count(callers_, std::this_thread::get_id()));
  if (!released && ownCalls > 0) {
    return;  // Whoever released it first may be waiting for this very call.
  }
  callEnded_.wait(lock, [&] { return callers_.size() == ownCalls; });
}

bool HandlerSlot::IsReleased() const {
  const std::lock_guard lock(mutex_);
  return !handler_;
}

HandlerSlot::SharedHandler HandlerSlot::Enter() {
  const std::lock_guard lock(mutex_);
  if (handler_) {
    callers_.push_back(std::this_thread::get_id());
  }
  return handler_;
}

void HandlerSlot::Leave() {
  const std::lock_guard lock(mutex_);
  callers_.erase(std::ranges::find(callers_, std::this_thread::get_id()));
  callEnded_.notify_all();
}

}  // namespace zelmar::utilities::event
