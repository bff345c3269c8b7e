// What the command framework adds to the one pause that every exchange has: making the command, both packets, and the
// hand-over to the worker and back. It should stay within 1.2 times the pause.
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

#include "Device/BuiltInCommands.h"
#include "Device/Configuration/Agent.h"
#include "Platform/Service.h"
#include "support/Benchmark.h"
#include "support/Channels/ScriptedChannel.h"

namespace zelmar {
namespace {

using device::ProductType;
using device::firmware::Firmware;

benchmark::Seconds MeasureRoundTrip(ProductType product, const std::string& protocol, const std::string& channelName) {
  const auto channel = std::make_shared<test::ScriptedChannel>(channelName);
  channel->AnswerValues([](const test::WireRequest&) { return utilities::Bytes{50}; });
  device::configuration::Agent agent(
      device::BuiltInCommands(), std::make_shared<Firmware>(Firmware{.productType = product, .version = {9, 0, 0}}));
  agent.AddChannel(protocol, channel);
  return benchmark::Measure([&agent] {
    if (const auto response = agent.Invoke("speaker_bass_level"); !response->Ok()) {
      throw std::runtime_error(response->status);
    }
  });
}

}  // namespace
}  // namespace zelmar

int main() {
  using namespace zelmar;
  platform::InstallSystemServices();

  const auto sleep = benchmark::Measure([] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
  benchmark::Report("Agent round trip, configuration packet", MeasureRoundTrip(ProductType::Qorb9, "hid", "config"),
                    "a 1 ms sleep", sleep);
  benchmark::Report("Agent round trip, UCP", MeasureRoundTrip(ProductType::VexaHub, "hid-ucp", "uniconnect"),
                    "a 1 ms sleep", sleep);
}
