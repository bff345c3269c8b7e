#include "support/addon/Control.h"

namespace zelmar::test {
namespace {

// Hands a floating-point argument to the host, which nothing does while the module loads.
const Control Halve{"halve", [](const Napi::CallbackInfo& info) {
                      return Napi::Number::New(info.Env(), info[0].As<Napi::Number>().DoubleValue() / 2);
                    }};

}  // namespace
}  // namespace zelmar::test
