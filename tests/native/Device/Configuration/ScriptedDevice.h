#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Device/BuiltInCommands.h"
#include "Device/Configuration/Agent.h"
#include "Utilities/BoundedTypes/value.h"
#include "support/Channels/ScriptedChannel.h"

namespace zelmar::test {

// What a property sees of a device. The hub and its components speak UCP; the others configuration packets.
struct DeviceKind {
  device::ProductType product = device::ProductType::Qorb9;
  device::firmware::Version version{9, 0, 0};
  device::firmware::BuildType build = device::firmware::BuildType::Release;
  network::transport::ChannelType transport = network::transport::ChannelType::Hid;
  bool chip1 = false;
  std::uint32_t apiCompatVersion = 0;
};

constexpr DeviceKind InFactory(device::ProductType product) {
  return {.product = product, .build = device::firmware::BuildType::Manufacturing};
}

// A configuration agent on a scripted channel, which is silent until it is given a script.
struct ScriptedDevice {
  explicit ScriptedDevice(const DeviceKind& kind,
                          const device::command::CommandRegistry& registry = device::BuiltInCommands());

  // Answers every request with this value.
  void AnswerWith(const utilities::Bytes& value) const;

  // Confirms sets as a device does, and answers gets with this value.
  void EchoSetsAndAnswerWith(const utilities::Bytes& value) const;

  std::vector<WireRequest> Requests() const;

  std::shared_ptr<ScriptedChannel> channel;
  device::configuration::Agent agent;
};

// A request by name, and what it must come to.
struct PropertyCase {
  std::string name;
  DeviceKind device;
  std::vector<int> values;

  // "category/function", "/destination" in a configuration packet, "?" or "=", then what there is of: the payload,
  // "wrap" and the target, "route" and the routing header. Several requests are joined by "; ". Empty: none is sent.
  std::string request;

  // The value that the device answers with, in hexadecimal. Without one, a set is echoed.
  std::string reply;

  // An integer, then its text if it has one; a text in single quotes; "record" and the value type; or the status name
  // of a failure, ": " and its message.
  std::string outcome;
};

void ExpectCases(const std::vector<PropertyCase>& cases);

// The outcome of a request that a property refuses for this reason, or for a value outside "min<=value<=max".
inline std::string Refused(const std::string& reason) {
  return "ErrorUnsupportedCommand: UnsupportedCommandException: " + reason;
}
inline std::string OutOfRange(const std::string& comparison) {
  return "ErrorUnknownArgument: BoundedValueException: !(" + comparison + ")";
}
inline std::string FailedCheck(const std::string& comparison) {
  return OutOfRange(comparison) + " - " + utilities::BoundedValueAssertion;
}
inline std::string Unsupported() {
  return Refused("this firmware build does not support the function you are attempting to call.");
}

// What a get decodes from this reply.
device::command::ResponsePtr Decoded(const std::string& name, const DeviceKind& kind, const std::string& reply,
                                     const std::vector<int>& values = {});

}  // namespace zelmar::test
