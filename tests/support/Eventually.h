#pragma once

#include <chrono>
#include <thread>

namespace zelmar::test {

// Real time that only a hang uses up, however loaded the machine is.
constexpr std::chrono::seconds Patience{60};

// Polls until the condition holds. Returns false if it has not within the limit.
template <typename Condition>
[[nodiscard]] bool Eventually(Condition condition, std::chrono::milliseconds limit = Patience) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end) {
      return static_cast<bool>(condition());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace zelmar::test
