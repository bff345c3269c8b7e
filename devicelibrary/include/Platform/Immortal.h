#pragma once

#include <new>
#include <utility>

namespace zelmar::platform {

// Storage for a static that is never destroyed. The host may run static destructors while our threads still run.
//
//   static Immortal<std::mutex> mutex;
template <typename T>
class Immortal {
 public:
  template <typename... Args>
  explicit Immortal(Args&&... args) : value_(new (storage_) T(std::forward<Args>(args)...)) {}

  Immortal(const Immortal&) = delete;
  Immortal& operator=(const Immortal&) = delete;

  T& operator*() const { return *value_; }
  T* operator->() const { return value_; }

 private:
  alignas(T) unsigned char storage_[sizeof(T)];
  T* value_;
};

}  // namespace zelmar::platform
