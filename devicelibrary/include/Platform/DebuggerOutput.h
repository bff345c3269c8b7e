#pragma once

#include <string_view>

namespace zelmar::platform {

// The attached debugger's output window; standard error on systems that have no such channel.
class DebuggerOutput {
 public:
  virtual ~DebuggerOutput() = default;

  virtual void Write(std::string_view text) = 0;
};

}  // namespace zelmar::platform
