#pragma once

#include <optional>
#include <string>
#include <utility>

namespace zelmar::utilities {

// For use inside a catch block: what() of the exception being handled, or nothing if it is not a std::exception.
std::optional<std::string> CurrentExceptionText();

// For use inside a catch block: writes that text, if there is one, to standard output.
void PrintCurrentException() noexcept;

// Runs `action` where no exception may escape: at the top of a thread, a queued job or a callback. Whatever it throws
// is printed and goes no further. Returns whether it ran to its end.
template <typename Action>
bool RunGuarded(Action&& action) noexcept {
  try {
    std::forward<Action>(action)();
    return true;
  } catch (...) {
    PrintCurrentException();
    return false;
  }
}

}  // namespace zelmar::utilities
