#pragma once

#include <string_view>

namespace zelmar::platform {

// The process's standard output.
class StandardOutput {
 public:
  virtual ~StandardOutput() = default;

  // Writes the text in one piece, and flushes it.
  virtual void Write(std::string_view text) = 0;
};

}  // namespace zelmar::platform
