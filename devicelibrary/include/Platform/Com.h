#pragma once

#include <thread>

#include "Platform/Result.h"
#include "Platform/Service.h"

namespace zelmar::platform {

// COM start-up for the calling thread. It does nothing on systems without COM.
class Com {
 public:
  virtual ~Com() = default;

  // Joins the multithreaded apartment. While one thread is in it, every thread of the process can use COM.
  // It fails on a thread that is in another apartment; the other threads can then use COM for good.
  virtual Result<> Initialize() = 0;

  // Balances one successful Initialize of the same thread.
  virtual void Uninitialize() = 0;
};

// Keeps COM initialised while it lives. If start-up is refused (the thread is in another apartment), or the scope ends
// on another thread, it undoes nothing.
class ComScope {
 public:
  ComScope() : mustUninitialize_(Service<Com>::Get().Initialize().Ok()) {}

  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

  ~ComScope() {
    if (mustUninitialize_ && thread_ == std::this_thread::get_id()) {
      Service<Com>::Get().Uninitialize();
    }
  }

  // COM stays initialised after the scope has ended.
  void KeepInitialized() { mustUninitialize_ = false; }

 private:
  bool mustUninitialize_;
  std::thread::id thread_ = std::this_thread::get_id();
};

}  // namespace zelmar::platform
