#include "Utilities/Event/HandlerList.h"

#include <exception>

#include "Utilities/Console.h"
#include "Utilities/Event/HandlerSlot.h"

namespace zelmar::utilities::event {

Subscription HandlerList::Add(Handler handler) {
  const auto slot = std::make_shared<HandlerSlot>(std::move(handler));
  const std::lock_guard lock(mutex_);
  // A subscription knows only its slot, so that it can outlive the list. The emptied slots are swept up here.
  std::erase_if(slots_, [](const auto& other) { return other->IsReleased(); });
  slots_.push_back(slot);
  return Subscription(slot);
}

bool HandlerList::IsUnused() const {
  const std::lock_guard lock(mutex_);
  return slots_.empty();
}

void HandlerList::Call(void* sender, const void* args) const {
  std::unique_lock lock(mutex_);
  const std::vector slots = slots_;
  lock.unlock();

  for (const auto& slot : slots) {
    try {
      slot->Call(sender, args);
    } catch (const std::exception& exception) {
      PrintLine("couldn't make callback");
      PrintLine(exception.what());
    }
  }
}

}  // namespace zelmar::utilities::event
