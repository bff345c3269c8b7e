#include "native/Device/Firmware/RunningLoad.h"

#include <algorithm>
#include <stdexcept>

#include "support/Hex.h"
#include "support/Pattern.h"

namespace zelmar::test {

using device::firmware::LoadEvent;

utilities::Bytes MakePackage(std::size_t size) {
  utilities::Bytes package = Pattern(size);
  std::ranges::copy(Hex("c1 8a 09 bf 00 00 00 00 04 00 00 00 05 00 00 00 06 00 00 00"), package.begin());
  package.at(112) = 0;  // No other version follows.
  return package;
}

std::string Describe(const LoadEvent& event) {
  return std::to_string(event.percent) + " " + event.state + (event.message.empty() ? "" : ": " + event.message);
}

RunningLoad::RunningLoad(Device& device, const utilities::Bytes& image, Options options)
    : device_(device),
      end_(std::async(std::launch::async, device.PrepareFirmwareLoad(
                                              {.image = utilities::Share(image),
                                               .resetAfterLoad = options.reset,
                                               .fullErase = options.fullErase,
                                               .listener = [this](const LoadEvent& event) { events_.Add(event); }}))) {}

RunningLoad::~RunningLoad() {
  while (end_.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
    device_.CancelFirmwareLoad();
  }
}

bool RunningLoad::Reaches(const std::string& state) const {
  return events_.WaitFor([&](const LoadEvent& event) { return event.state == state; });
}

std::vector<std::string> RunningLoad::Events() const {
  AwaitEnd();
  std::vector<std::string> texts;
  for (const LoadEvent& event : events_.Events()) {
    texts.push_back(Describe(event));
  }
  return texts;
}

std::string RunningLoad::Outcome() const {
  AwaitEnd();
  std::vector<LoadEvent> finals = events_.Events();
  std::erase_if(finals, [](const LoadEvent& event) { return !IsFinal(event); });
  return finals.size() == 1 ? Describe(finals.front()) : std::to_string(finals.size()) + " final events";
}

void RunningLoad::AwaitEnd() const {
  if (end_.wait_for(Patience) != std::future_status::ready) {
    throw std::runtime_error("The load never ended.");
  }
}

}  // namespace zelmar::test
