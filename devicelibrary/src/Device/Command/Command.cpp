#include "Device/Command/Command.h"

#include <chrono>

#include "Platform/Clock.h"
#include "Utilities/Logging/TraceAgent.h"

namespace zelmar::device::command {
namespace {

using network::transport::ChannelType;
using utilities::logging::TraceAgent;

// The host is a different node and port of the hub's network on each kind of link. Other links cannot be routed.
protocol::uni_connect::RoutingHeader RouteFrom(ChannelType link) {
  switch (link) {
    case ChannelType::Hid:
      return {.sourceNode = 1, .sourcePort = 1, .destinationNode = 2, .destinationPort = 2};
    case ChannelType::Bulk:
      return {.sourceNode = 1, .sourcePort = 3, .destinationNode = 2, .destinationPort = 4};
    case ChannelType::UdpSocket:
      return {.sourceNode = 2, .sourcePort = 3, .destinationNode = 2, .destinationPort = 4};
    default:
      return {};
  }
}

}  // namespace

Command::Command(CommandArgs args) : args_(std::move(args)) {
  if (args_.firmware == nullptr || args_.channel == nullptr) {
    throw int{MissingChannel};
  }
  TraceAgent::Instance().SetContext(traceContext_);
}

Command::~Command() { TraceAgent::Instance().SetContext(nullptr); }

void Command::Validate() const {
  if (!support.Admits(DeviceInfo(), Transport())) {
    Refuse("this firmware build does not support the function you are attempting to call.");
  }
}

void Command::SetValue(int value) {
  RequireWritable();
  const bool named = FitsByte(value) && valueTexts.contains(LowByte(value));
  if (!named && !range.Contains(value)) {
    RefuseValue(range.min, range.max, value);
  }
  payload.U8(LowByte(value));
}

void Command::SetValues(const std::vector<int>& values) {
  if (values.size() != 1) {
    Refuse("this function has no definition taking a vector of values with size greater than one.");
  }
  SetValue(values.front());
}

void Command::SetLongValue(std::int64_t value) {
  RequireWritable();
  if (!range.Contains(value)) {
    RefuseValue(range.min, range.max, value);
  }
  payload = {};
  payload.I64Le(value);
}

void Command::SetStringValue(const std::string& /*value*/) {
  throw UnsupportedCommandException("Setting a string payload is not supported for this command.");
}

void Command::SetUcpRoute(bool toOtherChip) {
  ucpRoute = RouteFrom(Transport());
  ucpRoute.longForm = !toOtherChip;
}

void Command::SetUcpRouteToComponent(std::uint8_t component, bool toOtherChip) {
  SetUcpRoute(toOtherChip);
  ucpRoute.tokenHigh = static_cast<std::uint8_t>(1U << (component % 32));
  ucpRoute.tokenLow = toOtherChip ? 1 : 0;
}

void Command::DecodeNamedByte(Response& response, std::uint8_t byte) const {
  response.SetInteger(byte);
  if (const auto text = valueTexts.find(byte); text != valueTexts.end()) {
    response.text = text->second;
  }
}

void Command::Pause(platform::Duration pause) const {
  constexpr std::chrono::seconds LongPause{1};
  if (pause >= LongPause && args_.shutdown != nullptr) {
    args_.shutdown->PauseUnlessRaised(pause);
  } else {
    platform::Sleep(pause);
  }
}

void Command::NameValues(std::span<const ValueText> texts) {
  for (const auto& [value, text] : texts) {
    valueTexts.emplace(value, text);
  }
}

void Command::RequireWritable() const {
  if (!IsWritable(access)) {
    Refuse("this command is read-only.");
  }
}

}  // namespace zelmar::device::command
