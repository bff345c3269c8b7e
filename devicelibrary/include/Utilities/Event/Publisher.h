#pragma once

#include <exception>
#include <functional>
#include <utility>

#include "Utilities/Event/HandlerList.h"
#include "Utilities/Event/Subscriber.h"
#include "Utilities/Event/Subscription.h"
#include "Utilities/Exceptions.h"

namespace zelmar::utilities::event {

// A source of events. Handlers run on the publishing thread, in the order of subscription. Any thread may subscribe,
// unsubscribe and publish at any time, also from inside a handler.
template <typename T>
class Publisher {
 public:
  // The subscriber must outlive the subscription.
  Subscription Subscribe(Subscriber<T>* subscriber) {
    return handlers_.Add([subscriber](void* sender, const void* args) { subscriber->OnEvent(sender, Typed(args)); });
  }

  Subscription Subscribe(std::function<void(const T&)> handler) {
    return handlers_.Add([handler = std::move(handler)](void*, const void* args) { handler(Typed(args).value); });
  }

  // A std::exception from a handler is printed, and the remaining handlers are still called. Anything else that a
  // handler throws reaches the caller.
  void Publish(const T& value) {
    if (handlers_.IsUnused()) {
      return;
    }
    try {
      Raise(this, EventArgs<T>{value});
    } catch (const std::exception&) {
      PrintCurrentException();
    }
  }

  void Raise(void* sender, const EventArgs<T>& args) { handlers_.Call(sender, &args); }

 private:
  static const EventArgs<T>& Typed(const void* args) { return *static_cast<const EventArgs<T>*>(args); }

  HandlerList handlers_;
};

}  // namespace zelmar::utilities::event
