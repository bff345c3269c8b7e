#include <list>

#include "Platform/Immortal.h"
#include "support/Services/ShortenedClock.h"
#include "support/addon/Control.h"

namespace zelmar::test {
namespace {

// setClockFactors({pause?, timeout?}), for the waits that begin from now on. A factor left out returns to its default.
void SetClockFactors(const Napi::CallbackInfo& info) {
  const auto given = info[0].As<Napi::Object>();
  const auto read = [&given](const char* key, double otherwise) {
    return given.Has(key) ? given.Get(key).ToNumber().DoubleValue() : otherwise;
  };
  const ClockFactors defaults;

  // Ending the previous scope would bring the defaults back for a moment.
  static const platform::Immortal<std::list<ScopedClockFactors>> scopes;
  scopes->emplace_back(
      ClockFactors{.pause = read("pause", defaults.pause), .timeout = read("timeout", defaults.timeout)});
}

const Control SetClockFactorsControl{"setClockFactors", SetClockFactors};

}  // namespace
}  // namespace zelmar::test
