#pragma once

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "support/Services/OutputCapture.h"
#include "support/Services/ShortenedClock.h"

namespace zelmar::fuzz {

// One way in for outside bytes. A harness repairs what a fuzzer could never guess, such as CRCs and session ids, so
// that the bytes reach the code behind those checks.
struct Harness {
  std::string_view name;  // Also that of its folder under findings/.

  // Throws when the library has done something that no input may bring about.
  void (*run)(std::string_view input);

  // Sound inputs to start from.
  std::vector<std::string> (*seeds)();
};

extern const Harness DeviceFiles;
extern const Harness FirmwarePackages;
extern const Harness MockServerStream;
extern const Harness PushedDatagrams;
extern const Harness Replies;

inline constexpr std::array Harnesses{&DeviceFiles, &FirmwarePackages, &MockServerStream, &PushedDatagrams, &Replies};

// Harnesses run while one lives: with short waits, and without the library's console output.
class Hurry {
  // Not 0, or the pollers of a started device would leave no time for anything else.
  static constexpr double Factor = 1.0 / 1000;

  const test::ScopedClockFactors clock_{{.pause = Factor, .timeout = Factor, .timeoutFloor = {}}};
  test::OutputCapture output_;
};

void Require(bool condition, const char* failure);

// An input is a list of fields. They have a separator, since a length would not survive mutation.
class Fields {
 public:
  static constexpr std::string_view Separator = "\n~\n";

  static std::string Join(std::initializer_list<std::string_view> fields);

  explicit Fields(std::string_view input) : rest_(input) {}

  // Empty once they have run out.
  std::string_view Next();
  bool Done() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

// Replaces the first "@deep" by JSON arrays that nest more deeply than a stack can follow.
std::string ExpandNesting(std::string_view text);

}  // namespace zelmar::fuzz
