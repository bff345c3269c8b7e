#include "Protocol/Mock/Mock.h"

#include <exception>

#include "Protocol/Mock/MockAutoClose.h"
#include "Protocol/Mock/Rules/FirmwareRules.h"
#include "Protocol/Mock/Rules/PropertyValue.h"
#include "Protocol/Mock/Rules/SetChain.h"
#include "Protocol/Packet/CameraPacket.h"
#include "Protocol/Packet/ConfigurationPacket.h"
#include "Protocol/Packet/FileTransferPacket.h"
#include "Protocol/Packet/FirmwareLoadPacket.h"
#include "Protocol/Packet/FirmwareVersionPacket.h"
#include "Protocol/Packet/UniConnectPacket.h"
#include "Utilities/Exceptions.h"

namespace zelmar::protocol::channel {
namespace {

using device::command::CommandDescriptor;
using utilities::Bytes;

constexpr std::uint32_t InputAudioStreamId = 0xFFFF;

template <typename Family>
const Family* As(const PacketPtr& packet) {
  return dynamic_cast<const Family*>(packet.get());
}

bool CarriesProperties(const Facade& facade) {
  return facade.NameContains(names::Config) || facade.NameContains(names::UniConnect);
}

// A reply that the request's check rejects at once, without reading again.
PacketPtr FailureReply(Role role, const PacketPtr& request) {
  constexpr std::size_t GarbledSize = 14;
  constexpr std::uint8_t DeviceErrorSequence = 0x82;  // A configuration reply's own way to say that the device failed.
  if (As<camera::Packet>(request) != nullptr) {
    auto reply = std::make_shared<camera::Packet>();
    reply->SetResult({.failed = true, .statusName = "ErrorRead", .message = "The mock device could not be read."});
    return reply;
  }
  switch (role) {
    case Role::FirmwareLoad:
      return std::make_shared<firmware_load::ReplyPacket>(Bytes{0});
    case Role::FirmwareVersion:
      return firmware_version::Packet::FailedRead();
    default:
      // Garbled rather than void, since silence counts as success for requests that reset a device.
      if (role == Role::None || As<uni_connect::Packet>(request) != nullptr) {
        return std::make_shared<uni_connect::Packet>(Bytes(GarbledSize, 0xFF));
      }
      if (const auto* configurationRequest = As<configuration::Packet>(request)) {
        const configuration::Header header{.version = configurationRequest->header.version,
                                           .sequence = DeviceErrorSequence,
                                           .source = configurationRequest->header.destination,
                                           .destination = configurationRequest->header.source};
        return std::make_shared<configuration::Packet>(header, Message(*configurationRequest));
      }
      return std::make_shared<configuration::Packet>(Bytes(GarbledSize, 1));
  }
}

}  // namespace

bool Mock::Write(const PacketPtr& packet) {
  Exchange exchange{.request = packet};
  bool accepted = false;
  utilities::RunGuarded([&] { accepted = Apply(exchange); });

  const std::lock_guard lock(mutex_);
  last_ = std::move(exchange);
  return accepted;
}

bool Mock::Apply(Exchange& exchange) {
  const Packet* request = exchange.request.get();
  if (!CarriesProperties(*this)) {
    if (GetRole() == Role::FirmwareLoad) {
      ApplyFirmwareLoadRequest(*this, request, GetVersionText());
    }
    return GetRole() != Role::None;
  }
  if (request == nullptr) {
    return false;
  }
  if (IsAudioStreamRequest(*request)) {
    return true;
  }

  const bool isSet = request->getSet == GetSet::Set;
  MockAutoClose document(*this, /*save=*/isSet);
  if (!document.IsOpen()) {
    return false;
  }
  const Outcome outcome = RunSetChain(*this, document, *request);
  if (!document.Close()) {
    return false;
  }
  exchange.confirmed = isSet && outcome == Outcome::Confirmed;
  return outcome != Outcome::Refused;
}

PacketPtr Mock::Read() {
  const Role role = CarriesProperties(*this) ? Role::Config : GetRole();
  if (role == Role::None && !NameContains(names::AudioStreamIn)) {
    throw int{UnservedChannel};
  }
  if (role == Role::FileTransfer) {
    return std::make_shared<file_transfer::Packet>(Bytes{});  // There is no file store behind this channel.
  }

  const Exchange exchange = GetLastExchange();
  try {
    if (MockAutoClose document(*this, /*save=*/false); document.IsOpen()) {
      return Reply(role, exchange, document);
    }
  } catch (const std::exception&) {
    utilities::PrintCurrentException();
  }
  return FailureReply(role, exchange.request);
}

PacketPtr Mock::Reply(Role role, const Exchange& exchange, MockAutoClose& document) {
  switch (role) {
    case Role::Config:
      return ReplyToProperty(exchange, document);
    case Role::FirmwareLoad:
      document.Close();  // Others may use the device while it takes its time.
      return ReplyToFirmwareLoad(exchange.request);
    case Role::FirmwareVersion:
      return ReplyWithFirmwareVersion(*this, document);
    default:
      const utilities::SharedBytes frames = GetAudioStreamFrames(InputAudioStreamId);
      return std::make_shared<uni_connect::Packet>(frames == nullptr ? Bytes{} : *frames);
  }
}

PacketPtr Mock::ReplyToProperty(const Exchange& exchange, MockAutoClose& document) {
  const auto answer = [&](bool echo) {
    Message message = *exchange.request;
    message.payload = ReadPropertyValue(*this, document, *exchange.request, echo);
    message.getSet = GetSetFor(message.payload);
    return message;
  };

  // Only the configuration protocol has a device confirm a set by repeating it.
  if (const auto* request = As<configuration::Packet>(exchange.request)) {
    configuration::Header header = request->header;
    std::swap(header.source, header.destination);
    return std::make_shared<configuration::Packet>(header, answer(/*echo=*/exchange.confirmed));
  }
  if (const auto* request = As<uni_connect::Packet>(exchange.request)) {
    Message message = answer(/*echo=*/false);
    const uni_connect::Header header{.version = request->header.version,
                                     .sequence = NextReplySequence(),
                                     .deviceSequence = request->header.sequence};
    return std::make_shared<uni_connect::Packet>(header, std::move(message), uni_connect::Delivery{.isReply = true});
  }
  if (As<camera::Packet>(exchange.request) != nullptr) {
    auto reply = std::make_shared<camera::Packet>(answer(/*echo=*/false));
    reply->getSet = GetSet::Get;
    reply->SetResult({.ok = true, .status = ReplyResult::SuccessStatus, .value = reply->payload});
    return reply;
  }
  throw int{UnservedChannel};
}

std::int32_t Mock::GetUsbSpeed() {
  const KeyPath speed{"state", "usbSpeed"};
  std::int32_t result = 0;
  utilities::RunGuarded([&] {
    const ExchangeLock lock(*this);
    MockAutoClose document(*this, /*save=*/false);
    if (!document.IsOpen()) {
      return;
    }
    if (Exists(speed) == ValueKind::Absent) {
      ResetToDefault(speed);
      ResetToDefault({"state", "usbSpeedMode"});
      document.SetSave(true);
    }
    result = GetInt(speed);
  });
  return result;
}

void Mock::SetVersionText(const std::string& text) {
  const std::lock_guard lock(mutex_);
  versionText_ = text;
}

std::string Mock::GetVersionText() const {
  const std::lock_guard lock(mutex_);
  return versionText_;
}

void Mock::SetSupportedCommands(const std::vector<CommandDescriptor>& commands) {
  const std::lock_guard lock(mutex_);
  supportedCommands_ = commands;
}

std::vector<CommandDescriptor> Mock::GetSupportedCommands() const {
  const std::lock_guard lock(mutex_);
  return supportedCommands_;
}

Mock::Exchange Mock::GetLastExchange() const {
  const std::lock_guard lock(mutex_);
  return last_;
}

// Runs from 1 to 255, and then from 1 again.
std::uint8_t Mock::NextReplySequence() {
  const std::lock_guard lock(mutex_);
  replySequence_ = static_cast<std::uint8_t>(replySequence_ % UINT8_MAX + 1);
  return replySequence_;
}

}  // namespace zelmar::protocol::channel
