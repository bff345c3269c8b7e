#include "Protocol/Packet/FirmwareVersionPacket.h"

#include "Protocol/Packet/Outcomes.h"
#include "Protocol/Packet/ReportIds.h"

namespace zelmar::protocol::firmware_version {

Packet::Packet(utilities::Bytes received) : readFailed_(IsFailedHidRead(received, FirmwareVersionReports.read)) {
  if (!readFailed_) {
    bytes = std::move(received);
  }
}

PacketPtr Packet::FailedRead() {
  auto reply = std::make_shared<Packet>();
  reply->readFailed_ = true;
  return reply;
}

ReplyResult Packet::ParseReply(const PacketPtr& reply) const {
  const auto* answer = dynamic_cast<const Packet*>(reply.get());
  if (answer == nullptr || answer->readFailed_) {
    return {.failed = true};
  }
  return {.ok = true, .value = answer->bytes};
}

}  // namespace zelmar::protocol::firmware_version
