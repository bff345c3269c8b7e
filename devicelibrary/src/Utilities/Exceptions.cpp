#include "Utilities/Exceptions.h"

#include <exception>

#include "Utilities/Console.h"

namespace zelmar::utilities {

std::optional<std::string> CurrentExceptionText() {
  try {
    throw;
  } catch (const std::exception& exception) {
    return exception.what();
  } catch (...) {
    return std::nullopt;
  }
}

void PrintCurrentException() noexcept {
  try {
    if (const std::optional<std::string> text = CurrentExceptionText()) {
      PrintLine(*text);
    }
  } catch (...) {
    // Out of memory: there is no way left to report it.
  }
}

}  // namespace zelmar::utilities
