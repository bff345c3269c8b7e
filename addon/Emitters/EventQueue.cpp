#include "addon/Emitters/EventQueue.h"

#include <tuple>
#include <utility>

namespace zelmar::addon {

struct EventQueue::Delivery {
  std::shared_ptr<EventQueue> queue;
  Job job;
};

std::shared_ptr<EventQueue> EventQueue::Open(Napi::Env env, const std::string& resourceName, Napi::Function function) {
  auto queue = std::make_shared<EventQueue>();
  auto finalizerShare = std::make_unique<std::shared_ptr<EventQueue>>(queue);
  const napi_status status = napi_create_threadsafe_function(
      env, function, /*async_resource=*/nullptr, Napi::String::New(env, resourceName), /*max_queue_size=*/0,
      /*initial_thread_count=*/1, finalizerShare.get(), Finalize, /*context=*/nullptr, Deliver, &queue->function_);
  if (status != napi_ok) {
    throw Napi::Error::New(env);
  }
  std::ignore = finalizerShare.release();
  return queue;
}

void EventQueue::Post(Job job) {
  auto delivery = std::make_unique<Delivery>(Delivery{shared_from_this(), std::move(job)});
  const std::lock_guard lock(mutex_);
  if (function_ == nullptr) {
    return;
  }
  const napi_status status = napi_call_threadsafe_function(function_, delivery.get(), napi_tsfn_nonblocking);
  if (status == napi_ok) {
    std::ignore = delivery.release();
  } else if (status == napi_closing) {
    function_ = nullptr;  // This answer counts as the release.
  }
}

void EventQueue::Close() noexcept {
  const std::lock_guard lock(mutex_);
  if (function_ != nullptr) {
    napi_release_threadsafe_function(std::exchange(function_, nullptr), napi_tsfn_abort);
  }
}

bool EventQueue::IsOpen() const {
  const std::lock_guard lock(mutex_);
  return function_ != nullptr;
}

// Also called, without an environment, for each delivery that will never be made.
void EventQueue::Deliver(napi_env env, napi_value /*function*/, void* /*context*/, void* delivery) {
  const std::unique_ptr<Delivery> owned(static_cast<Delivery*>(delivery));
  if (env == nullptr || !owned->queue->IsOpen()) {
    return;
  }
  try {
    owned->job(env);
  } catch (...) {
    // A listener's exception is its own affair. It has been taken from the engine, so the next job runs as usual.
  }
}

void EventQueue::Finalize(napi_env /*env*/, void* share, void* /*context*/) {
  const std::unique_ptr<std::shared_ptr<EventQueue>> owned(static_cast<std::shared_ptr<EventQueue>*>(share));
  EventQueue& queue = **owned;
  const std::lock_guard lock(queue.mutex_);
  queue.function_ = nullptr;
}

}  // namespace zelmar::addon
