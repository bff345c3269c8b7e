#pragma once

#include <mutex>
#include <ostream>
#include <sstream>

namespace zelmar::utilities::socket_library {

// Where a socket writes its diagnostics. It starts muted, and any thread may use it.
class safe_ostream {
 public:
  // While enabled, `target` must stay alive.
  void SetTarget(std::ostream* target, bool enabled) {
    const std::lock_guard lock(mutex_);
    target_ = enabled ? target : nullptr;
  }

  // Writes the parts in one piece.
  template <typename... Parts>
  void Write(const Parts&... parts) {
    const std::lock_guard lock(mutex_);
    if (target_ != nullptr) {
      std::ostringstream text;
      (text << ... << parts);
      *target_ << text.str() << std::flush;
    }
  }

 private:
  std::mutex mutex_;
  std::ostream* target_ = nullptr;  // Null while muted.
};

}  // namespace zelmar::utilities::socket_library
