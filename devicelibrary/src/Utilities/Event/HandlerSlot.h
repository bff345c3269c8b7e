#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Utilities/Event/HandlerList.h"

namespace zelmar::utilities::event {

// One subscribed handler, and the threads that are inside it.
class HandlerSlot {
 public:
  explicit HandlerSlot(HandlerList::Handler handler);

  // Does nothing once the slot has been released.
  void Call(void* sender, const void* args);

  // Lets no further call start, and waits for those under way on other threads.
  void Release();

  bool IsReleased() const;

 private:
  using SharedHandler = std::shared_ptr<const HandlerList::Handler>;

  SharedHandler Enter();
  void Leave();

  mutable std::mutex mutex_;  // Guards the members below.
  std::condition_variable callEnded_;
  SharedHandler handler_;  // Null once released. A call shares it, since a handler may release its own slot.
  std::vector<std::thread::id> callers_;
};

}  // namespace zelmar::utilities::event
