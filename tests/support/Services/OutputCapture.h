#pragma once

#include <string>
#include <string_view>

namespace zelmar::test {

// Wraps the installed standard output and debugger output. Text passes through them unless it is being captured.
void InstallCapturableOutput();

// Collects, and keeps off the screen, what any thread writes to one output while it lives.
class OutputCapture {
 public:
  enum class Output { Standard, Debugger };

  explicit OutputCapture(Output output = Output::Standard);
  ~OutputCapture();

  OutputCapture(const OutputCapture&) = delete;
  OutputCapture& operator=(const OutputCapture&) = delete;

  std::string Text() const;
  bool Contains(std::string_view text) const { return Text().find(text) != std::string::npos; }

 private:
  Output output_;
  std::string text_;  // Guarded by the mutex that all captures share.
};

// Switches tracing on while it lives, and collects the lines.
class TraceCapture : public OutputCapture {
 public:
  TraceCapture();
  ~TraceCapture();
};

}  // namespace zelmar::test
