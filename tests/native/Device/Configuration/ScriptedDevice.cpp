/*
 * Runs commands on an agent whose channel is scripted, and turns what happened into short strings
 * that a table of cases can state literally. A ScriptedDevice builds the firmware description and
 * the channel from a DeviceKind; the answer functions install the script, and it must be in place
 * before a command is invoked. ExpectCases then compares the described response and the described
 * requests with the row. Changing a Describe function changes the notation in which those tables
 * are written.
 */
#include "native/Device/Configuration/ScriptedDevice.h"

#include <gtest/gtest.h>

#include "Utilities/Format.h"
#include "support/Hex.h"

namespace zelmar::test {
namespace {

using device::command::ResponseValueType;
using utilities::Bytes;
using utilities::Format;

// Optional parts are left out when they are zero or empty, so a row need not mention them. A
// configuration packet reads "7/24/7 = 00 01"; a UCP request has no destination: "7/9 = 01 01 08".
std::string Describe(const WireRequest& request) {
  std::string text = Format("%d/%d", request.category, request.function);
  if (!request.isUcp) {
    text += Format("/%d", request.destination);
  }
  text += request.isSet ? " =" : " ?";
  if (!request.payload.empty()) {
    text += " " + utilities::ToHex(request.payload, " ");
  }
  if (request.wrapTarget != 0) {
    text += Format(" wrap %d", request.wrapTarget);
  }
  if (!request.route.empty()) {
    text += " route " + utilities::ToHex(request.route, " ");
  }
  return text;
}

std::string Describe(const std::vector<WireRequest>& requests) {
  std::string text;
  for (const WireRequest& request : requests) {
    text += (text.empty() ? "" : "; ") + Describe(request);
  }
  return text;
}

// A failure is described before the value type is looked at, since only a successful response is
// judged by its value. Records show just the number of their type; tests that need the contents
// use Decoded().
std::string Describe(const device::command::Response& response) {
  if (!response.Ok()) {
    return response.status + ": " + response.message;
  }
  switch (response.valueType) {
    case ResponseValueType::Text:
      return "'" + response.text + "'";
    case ResponseValueType::Integer:
      return std::to_string(response.integer) + (response.text.empty() ? "" : " " + response.text);
    case ResponseValueType::Integer64:
      return std::to_string(response.integer64);
    default:
      return Format("record %d", static_cast<int>(response.valueType));
  }
}

std::shared_ptr<const device::firmware::Firmware> FirmwareOf(const DeviceKind& kind) {
  return std::make_shared<device::firmware::Firmware>(
      device::firmware::Firmware{.productType = kind.product,
                                 .version = kind.version,
                                 .buildType = kind.build,
                                 .chip1 = kind.chip1,
                                 .apiCompatVersion = kind.apiCompatVersion});
}

}  // namespace

// The kind of product decides the channel's name, while the agent knows it as "hid" whatever
// transport the kind asks for.
ScriptedDevice::ScriptedDevice(const DeviceKind& kind, const device::command::CommandRegistry& registry)
    : channel(std::make_shared<ScriptedChannel>(IsVexa(kind.product) ? "uniconnect" : "config", kind.transport)),
      agent(registry, FirmwareOf(kind)) {
  agent.AddChannel("hid", channel);
}

void ScriptedDevice::AnswerWith(const Bytes& value) const {
  // The value is captured by copy because the script runs after this function has returned.
  channel->AnswerValues([value](const WireRequest&) { return value; });
}

void ScriptedDevice::EchoSetsAndAnswerWith(const Bytes& value) const {
  channel->AnswerValues([value](const WireRequest& request) { return request.isSet ? request.payload : value; });
}

std::vector<WireRequest> ScriptedDevice::Requests() const {
  std::vector<WireRequest> requests;
  for (const Bytes& frame : channel->Requests()) {
    // Each recorded frame has to decode; value() does not let an unreadable one be passed over.
    requests.push_back(DecodeRequest(frame).value());
  }
  return requests;
}

// Every row gets its own device, so no requests or state carry over.
void ExpectCases(const std::vector<PropertyCase>& cases) {
  for (const PropertyCase& each : cases) {
    SCOPED_TRACE(each.name + " " + testing::PrintToString(each.values) + " answered with " + each.reply);
    ScriptedDevice device(each.device);
    // An empty reply means an echo for a set and an empty answer for a get. A row therefore cannot
    // script an empty answer to a set.
    if (each.reply.empty()) {
      device.EchoSetsAndAnswerWith({});
    } else {
      device.AnswerWith(Hex(each.reply));
    }
    EXPECT_EQ(Describe(*device.agent.InvokeWithValues(each.name, each.values)), each.outcome);
    // Read after the invocation above, which is what fills the channel's log.
    EXPECT_EQ(Describe(device.Requests()), each.request);
  }
}

// Unlike in a table row, an empty reply here is sent as it is, even to a set.
device::command::ResponsePtr Decoded(const std::string& name, const DeviceKind& kind, const std::string& reply,
                                     const std::vector<int>& values) {
  ScriptedDevice device(kind);
  device.AnswerWith(Hex(reply));
  return device.agent.InvokeWithValues(name, values);
}

}  // namespace zelmar::test
