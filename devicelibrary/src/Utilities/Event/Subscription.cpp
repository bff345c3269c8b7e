#include "Utilities/Event/Subscription.h"

#include "Utilities/Event/HandlerSlot.h"

namespace zelmar::utilities::event {

Subscription& Subscription::operator=(Subscription&& other) noexcept {
  Subscription replaced(std::move(other));
  slot_.swap(replaced.slot_);
  return *this;
}

void Subscription::Unsubscribe() noexcept {
  // The token is left unchanged, so a handler and its owner may both call this at once.
  if (const std::shared_ptr<HandlerSlot> slot = slot_.lock()) {
    slot->Release();
  }
}

}  // namespace zelmar::utilities::event
