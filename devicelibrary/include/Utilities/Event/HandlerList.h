#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "Utilities/Event/Subscription.h"

namespace zelmar::utilities::event {

// The part of a Publisher that does not depend on the type of its events.
class HandlerList {
 public:
  using Handler = std::function<void(void* sender, const void* args)>;

  Subscription Add(Handler handler);

  // Whether no handler has ever been added.
  bool IsUnused() const;

  // Calls the handlers in the order in which they were added, with no lock held.
  void Call(void* sender, const void* args) const;

 private:
  mutable std::mutex mutex_;  // Guards slots_.
  std::vector<std::shared_ptr<HandlerSlot>> slots_;
};

}  // namespace zelmar::utilities::event
