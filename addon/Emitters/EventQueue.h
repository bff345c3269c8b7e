#pragma once

#include <napi.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace zelmar::addon {

// Carries jobs from any thread to the JavaScript thread, in order. While it is open it keeps the process alive.
//
// Node.js frees a thread-safe function without asking when its environment ends, so this is shared by everyone who
// might still touch it, and finds itself closed from then on.
class EventQueue : public std::enable_shared_from_this<EventQueue> {
 public:
  using Job = std::function<void(Napi::Env)>;

  // Node.js holds `function`, if there is one, and refuses a value of another type.
  static std::shared_ptr<EventQueue> Open(Napi::Env env, const std::string& resourceName, Napi::Function function = {});

  // Never waits. Whatever the job throws is discarded. On a closed queue the job is dropped.
  void Post(Job job);

  // No job runs after this, not even one that is already queued. May be repeated, and called by a job.
  void Close() noexcept;

  bool IsOpen() const;

 private:
  struct Delivery;

  static void Deliver(napi_env env, napi_value function, void* context, void* delivery);
  static void Finalize(napi_env env, void* share, void* context);

  mutable std::mutex mutex_;
  napi_threadsafe_function function_ = nullptr;  // Null once it has been released or finalised.
};

}  // namespace zelmar::addon
