#include "Protocol/Packet/FirmwareLoadPacket.h"

#include <algorithm>
#include <array>

#include "Protocol/Packet/Outcomes.h"
#include "Protocol/Packet/ReportIds.h"
#include "Utilities/ByteReader.h"

namespace zelmar::protocol::firmware_load {
namespace {

constexpr ReplyProtocol Family = ReplyProtocol::FirmwareLoad;
constexpr std::uint64_t NoStatusWaitMs = 100;

// The statuses with which a device says that it has carried out a request, and how often to ask until then.
struct Expectation {
  std::uint16_t request;
  std::uint8_t lowestStatus;
  std::uint8_t highestStatus;
  std::uint64_t waitMs;
};

constexpr std::array<Expectation, 4> Expectations{{
    {request::Erase, status::Ready, status::Ready, 100},
    {request::WriteBlock, status::BlockWritten, status::BlockWritten, 100},
    {request::Copy, status::Copied, status::AlsoCopied, 1000},
    {request::CancelStatus, status::Ready, status::Ready, 100},
}};

ReplyResult CheckStatus(std::uint16_t request, std::uint8_t status) {
  if (status == status::None) {
    return WithRetry(Failed(Family), NoStatusWaitMs);
  }
  const auto expected = std::ranges::find(Expectations, request, &Expectation::request);
  if (expected != Expectations.end() && (status < expected->lowestStatus || status > expected->highestStatus)) {
    return WithRetry(Succeeded(Family), expected->waitMs);
  }
  return Succeeded(Family);
}

}  // namespace

CommandPacket::CommandPacket(utilities::Bytes command)
    : Packet(std::move(command)), argument1(utilities::ByteReader(frame).Skip(1).U16Be()) {}

ReplyResult CommandPacket::ParseReply(const PacketPtr& reply) const {
  if (!reply) {
    return CheckStatus(argument1, status::None);
  }
  const auto* answer = dynamic_cast<const ReplyPacket*>(reply.get());
  if (answer == nullptr) {
    return Failed(Family, BadParseTarget, WrongFamilyMessage);
  }
  if (answer->frame.empty()) {
    return Failed(Family, BadParseTarget, ShortReplyMessage);
  }
  if (IsFailedHidRead(answer->frame, FirmwareLoadReports.read)) {
    return WithRetry(Failed(Family, {}, "probably a channel failure"), NoStatusWaitMs);
  }
  return CheckStatus(argument1, answer->status);
}

ReplyPacket::ReplyPacket(utilities::Bytes received)
    : Packet(std::move(received)), status(utilities::ByteReader(frame).U8()) {}

ReplyResult ReplyPacket::ParseReply(const PacketPtr& /*reply*/) const {
  return Failed(Family, BadParseTarget, "Reply packets do not receive replies.");
}

}  // namespace zelmar::protocol::firmware_load
