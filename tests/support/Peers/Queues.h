#pragma once

#include <deque>
#include <optional>
#include <utility>

// The ways in which a fake works through the answers that it has waiting.

namespace zelmar::test {

template <typename T>
std::optional<T> TakeNext(std::deque<T>& queue) {
  if (queue.empty()) {
    return std::nullopt;
  }
  T next = std::move(queue.front());
  queue.pop_front();
  return next;
}

// The last answer stays, to be given again. There must be one.
template <typename T>
T NextOrLast(std::deque<T>& script) {
  return script.size() > 1 ? *TakeNext(script) : script.front();
}

}  // namespace zelmar::test
