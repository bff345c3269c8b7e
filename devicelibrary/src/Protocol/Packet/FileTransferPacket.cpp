#include "Protocol/Packet/FileTransferPacket.h"

#include <optional>

#include "Protocol/Packet/Outcomes.h"
#include "Utilities/ByteReader.h"
#include "Utilities/ByteWriter.h"

namespace zelmar::protocol::file_transfer {
namespace {

using utilities::Bytes;

constexpr ReplyProtocol Family = ReplyProtocol::FileTransfer;

constexpr std::uint16_t Acknowledged = 0x0100;

// These two travel in the length byte.
constexpr std::uint8_t IdleStatus = 0x80;
constexpr std::uint8_t InProgressStatus = 0x81;

constexpr std::uint64_t NotReadyWaitMs = 15;
constexpr std::uint64_t BusyWaitMs = 200;
constexpr std::uint64_t NoReplyWaitMs = 500;

// The statuses with which a device confirms a command.
constexpr std::uint8_t OpenedForWrite = 1;
constexpr std::uint8_t OpenedForRead = 2;
constexpr std::uint8_t BlockAccepted = 6;
constexpr std::uint8_t Closed = 8;
constexpr std::uint8_t Deleted = 14;

std::optional<std::uint8_t> ExpectedStatus(std::uint16_t command) {
  switch (command) {
    case request::OpenForWrite:
      return OpenedForWrite;
    case request::OpenForRead:
      return OpenedForRead;
    case request::BlockStatus:
      return BlockAccepted;
    case request::Close:
      return Closed;
    case request::Delete:
      return Deleted;
    default:
      return std::nullopt;
  }
}

ReplyResult Refused(std::uint8_t status) { return WithStatus(Failed(Family), status); }

ReplyResult Incomplete() { return Failed(Family, BadParseTarget, ShortReplyMessage); }

ReplyResult CheckCommandReply(std::uint16_t command, const Bytes& data) {
  if (data.empty()) {
    return Incomplete();
  }
  const std::uint8_t status = data.front();
  if (status == ExpectedStatus(command)) {
    return Succeeded(Family);
  }
  switch (status) {
    case status::NotReady:
      return WithRetry(Refused(status), NotReadyWaitMs);
    case status::Busy:
      return WithRetry(Refused(status), BusyWaitMs);
    default:
      return Refused(status);
  }
}

ReplyResult CheckDataReply(const Packet& reply) {
  if (reply.header.argument1 != Acknowledged) {
    return Refused(status::Refused);
  }
  ReplyResult result = Succeeded(Family);
  result.value = reply.data;
  return result;
}

ReplyResult CheckStatusReply(const Bytes& data) {
  if (data.empty()) {
    return Incomplete();
  }
  ReplyResult result = Succeeded(Family, data.front() == IdleStatus ? "Idle" : "In progress");
  result.value = {data.front()};
  return result;
}

}  // namespace

Packet::Packet(Header frameHeader, Bytes bytes) : header(frameHeader), data(std::move(bytes)) {
  utilities::ByteWriter out;
  out.U8(header.operation).U16Be(header.argument1).U16Be(header.argument2).U8(header.argument3);
  frame = out.U8(static_cast<std::uint8_t>(data.size())).Append(data).Take();
}

Packet::Packet(Bytes received) : protocol::Packet(std::move(received)) {
  utilities::ByteReader in(frame);
  header = {.operation = in.U8(), .argument1 = in.U16Be(), .argument2 = in.U16Be(), .argument3 = in.U8()};
  const std::uint8_t length = in.U8();
  const bool holdsStatus = header.operation != operation::Data;
  if (holdsStatus && (length == IdleStatus || length == InProgressStatus)) {
    data = {length};
  } else if (holdsStatus && length == 0 && in.Remaining() > 0) {
    data = {in.U8()};  // Devices do not count a lone status byte.
  } else {
    data = utilities::ToBytes(in.Take(length));
  }
  truncated_ = !in.Ok() && !frame.empty();
}

bool Packet::IsVoid() const {
  return !truncated_ && (header.operation | header.argument1 | header.argument2 | header.argument3) == 0;
}

ReplyResult Packet::ParseReply(const PacketPtr& reply) const {
  const auto* answer = dynamic_cast<const Packet*>(reply.get());
  if (answer == nullptr) {
    return Failed(Family, BadParseTarget, WrongFamilyMessage);
  }
  if (answer->IsVoid()) {
    return WithRetry(Refused(status::NoReply), NoReplyWaitMs);
  }
  if (answer->truncated_) {
    return Incomplete();
  }
  if (answer->header.operation == operation::Data) {
    return CheckDataReply(*answer);
  }
  if (header.operation == operation::Request) {
    return CheckCommandReply(header.argument1, answer->data);
  }
  const bool sameOperation = answer->header.operation == header.operation;
  if (sameOperation && header.operation == operation::Status && header.argument1 == 0) {
    return Succeeded(Family);
  }
  if (sameOperation && header.operation == operation::TransferStatus) {
    return CheckStatusReply(answer->data);
  }
  return Failed(Family, BadParseTarget, "Packet combination fell through.");
}

}  // namespace zelmar::protocol::file_transfer
