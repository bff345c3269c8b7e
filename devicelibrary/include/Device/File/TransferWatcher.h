#pragma once

#include <cstdint>
#include <functional>

namespace zelmar::device::file {

// A caller's hold on one transfer. Both functions are optional, and run on the agent's worker while the caller waits.
struct TransferWatcher {
  void Report(std::uint8_t percent) const {
    if (onProgress) {
      onProgress(percent);
    }
  }
  bool IsCanceled() const { return isCanceled && isCanceled(); }

  std::function<void(std::uint8_t percent)> onProgress{};
  std::function<bool()> isCanceled{};  // Asked after each block of a classic write, and before each UCP request.
};

}  // namespace zelmar::device::file
