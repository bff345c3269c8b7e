#include "support/Services/OutputCapture.h"

#include <map>
#include <mutex>
#include <vector>

#include "Platform/DebuggerOutput.h"
#include "Platform/Immortal.h"
#include "Platform/Service.h"
#include "Platform/StandardOutput.h"
#include "Utilities/Logging/TraceAgent.h"

namespace zelmar::test {
namespace {

using Output = OutputCapture::Output;
using utilities::logging::TraceAgent;

struct Captures {
  // Returns whether anything is capturing the output.
  bool Append(Output output, std::string_view text) {
    const std::lock_guard lock(mutex);
    for (std::string* captured : texts[output]) {
      *captured += text;
    }
    return !texts[output].empty();
  }

  std::mutex mutex;
  std::map<Output, std::vector<std::string*>> texts;
};

const platform::Immortal<Captures> captures;

template <typename Interface, Output Which>
class Capturable final : public Interface {
 public:
  static void Install() {
    static const platform::Immortal<Capturable> output;
    platform::Service<Interface>::Install(*output);
  }

  void Write(std::string_view text) override {
    if (!captures->Append(Which, text)) {
      system_.Write(text);
    }
  }

 private:
  Interface& system_ = platform::Service<Interface>::Get();
};

}  // namespace

void InstallCapturableOutput() {
  Capturable<platform::StandardOutput, Output::Standard>::Install();
  Capturable<platform::DebuggerOutput, Output::Debugger>::Install();
}

OutputCapture::OutputCapture(Output output) : output_(output) {
  const std::lock_guard lock(captures->mutex);
  captures->texts[output_].push_back(&text_);
}

OutputCapture::~OutputCapture() {
  const std::lock_guard lock(captures->mutex);
  std::erase(captures->texts[output_], &text_);
}

std::string OutputCapture::Text() const {
  const std::lock_guard lock(captures->mutex);
  return text_;
}

TraceCapture::TraceCapture() : OutputCapture(Output::Debugger) { TraceAgent::Instance().Initialize(1, true); }

TraceCapture::~TraceCapture() { TraceAgent::Instance().Initialize(0, false); }

}  // namespace zelmar::test
