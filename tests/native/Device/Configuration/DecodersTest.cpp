/*
 * Feeds random replies of growing length to the property decoders of several products and builds.
 * ProbeProperty creates each command, DecodeEveryLength runs its decoder on replies from empty up
 * to the longest, and MayStop names the decoders expected to throw std::out_of_range. A different
 * exception is not caught and fails the test.
 */
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

#include "Device/Configuration/Command.h"
#include "native/Device/Configuration/ScriptedDevice.h"
#include "support/Services/OutputCapture.h"

namespace zelmar::test {
namespace {

using device::configuration::Command;
using device::firmware::BuildType;
using enum device::ProductType;

constexpr std::size_t LongestReply = 600;

// Null when the device lacks the command, or when it is no property.
std::unique_ptr<device::command::Command> ProbeProperty(const std::string& name,
                                                        const device::command::CommandArgs& args) {
  try {
    auto command = device::BuiltInCommands().Create(name, args);
    // The cast is tested first, so ownership moves out only for a property; otherwise the command
    // is destroyed here.
    return dynamic_cast<Command*>(command.get()) != nullptr ? std::move(command) : nullptr;
  } catch (...) {
    return nullptr;
  }
}

// Whether the decoder stopped on some reply.
bool DecodeEveryLength(device::command::Command& command) {
  // The default seed is fixed, so each decoder sees the same bytes on each run.
  std::minstd_rand random;
  utilities::Bytes reply;
  bool stopped = false;
  // Inserting at the front changes the leading bytes at each length, so ids and flags there take
  // many values.
  for (; reply.size() <= LongestReply; reply.insert(reply.begin(), static_cast<std::uint8_t>(random()))) {
    device::command::Response response{.payload = reply};
    try {
      command.DecodeResponse(response);
    } catch (const std::out_of_range&) {
      stopped = true;
    }
  }
  return stopped;
}

bool MayStop(const std::string& name) {
  return name == "program_audio_mode" || name == "usb_connection_status" || name == "poe_status_0" ||
         name == "poe_voltage_0" || name == "poe_current_0";
}

// The sanitizers watch for reads past the end.
TEST(Decoders, SurviveRepliesOfAnyLength) {
  const OutputCapture mixerDiagnostics;
  const auto channel = std::make_shared<ScriptedChannel>("uniconnect", network::transport::ChannelType::Hid);
  int decoders = 0;
  for (const auto product : {Qorb5, Qorb7, Qorb9, VexaHub, VexaBar}) {
    for (const auto build : {BuildType::Release, BuildType::Manufacturing}) {
      const auto firmware = std::make_shared<device::firmware::Firmware>(
          device::firmware::Firmware{.productType = product, .version = {9, 0, 0}, .buildType = build});
      for (const std::string& name : device::BuiltInCommands().GetNames()) {
        const auto command = ProbeProperty(name, {.firmware = firmware, .channel = channel, .probe = true});
        // One member of a numbered family is enough, so those with another index are skipped.
        if (command != nullptr && static_cast<Command&>(*command).Index() == 0) {
          // The comparison works both ways: a listed decoder that no longer throws fails too.
          EXPECT_EQ(DecodeEveryLength(*command), MayStop(name)) << name;
          ++decoders;
        }
      }
    }
  }
  // Without this, the test would pass if no command could be created.
  EXPECT_GT(decoders, 0);
}

}  // namespace
}  // namespace zelmar::test
