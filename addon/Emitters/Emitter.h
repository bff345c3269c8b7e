#pragma once

#include <napi.h>

#include <memory>
#include <string>
#include <vector>

#include "Utilities/Event/Subscription.h"
#include "addon/Emitters/EventQueue.h"

namespace zelmar::addon {

// The base of every object that reports events. It hands each to the function that the application supplies, as
// `applyEmit(object, name, payload)`.
//
// Everything but Post is for the JavaScript thread. Jobs and handlers run there too, and only while the emitter is
// open, so they may use `this`.
class Emitter {
 public:
  Emitter(const Emitter&) = delete;
  Emitter& operator=(const Emitter&) = delete;

  // Ends the events at once: those still queued are dropped. To deliver them first, Post a job that closes.
  // May be repeated, and called from a listener.
  void Close() noexcept;

 protected:
  Emitter() = default;
  virtual ~Emitter();

  // Takes `applyEmit` from the object under construction. That may run the application's code, so call it from the
  // body of the most derived constructor.
  void Bind(Napi::Object self);

  void Open(const std::string& resourceName);
  bool IsOpen() const { return open_; }

  // Until the emitter closes, calls `handler(env, event)` for each event that `source` publishes.
  template <typename Event, typename Source, typename Handler>
  void Listen(Source& source, Handler handler) {
    subscriptions_.push_back(source.Subscribe([queue = queue_, handler](const Event& event) {
      queue->Post([handler, event](Napi::Env env) { handler(env, event); });
    }));
  }

  // Runs `job` after the events published so far. A thread that calls this must be joined by OnClose.
  void Post(EventQueue::Job job) { queue_->Post(std::move(job)); }

  // Does nothing once closed. Throws what a listener throws.
  void Emit(const std::string& name, Napi::Value payload);

  // Runs once for each Open, when the events have ended. It must not call JavaScript: the environment may be ending.
  virtual void OnClose() {}

  // Lets go of whatever keeps the object alive, after OnClose.
  virtual void Release() noexcept {}

  Napi::ObjectReference self_;  // Weak, unless a derived class counts it up.

 private:
  void EndEvents() noexcept;

  Napi::FunctionReference applyEmit_;
  std::shared_ptr<EventQueue> queue_;
  std::vector<utilities::event::Subscription> subscriptions_;
  bool open_ = false;
};

}  // namespace zelmar::addon
