// Every start of a device probes all registered commands. That should cost no more than a few requests do.

#include <memory>

#include "Device/BuiltInCommands.h"
#include "Device/Configuration/Agent.h"
#include "Platform/Service.h"
#include "support/Benchmark.h"
#include "support/Channels/ScriptedChannel.h"

int main() {
  using namespace zelmar;
  platform::InstallSystemServices();

  const auto channel = std::make_shared<test::ScriptedChannel>("config", network::transport::ChannelType::Hid);
  channel->AnswerValues([](const test::WireRequest&) { return utilities::Bytes{1}; });
  const device::firmware::Firmware firmware{.productType = device::ProductType::Qorb9, .version = {2, 1, 0}};
  device::configuration::Agent agent(device::BuiltInCommands(), std::make_shared<device::firmware::Firmware>(firmware));
  agent.AddChannel("hid", channel);

  benchmark::Report("loading a catalogue", benchmark::Measure([&] { benchmark::Keep(agent.LoadCommands()); }),
                    "one round trip", benchmark::Measure([&] { benchmark::Keep(agent.Invoke("speaker_bass_level")); }));
}
