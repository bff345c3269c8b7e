#include "Protocol/Packet/UniConnectPacket.h"

#include <algorithm>
#include <array>

#include "Protocol/Packet/Outcomes.h"
#include "Protocol/Packet/UniConnectFrame.h"
#include "Utilities/ByteWriter.h"
#include "Utilities/Format.h"

namespace zelmar::protocol::uni_connect {
namespace {

using utilities::Bytes;
using utilities::ByteView;
using utilities::Format;

constexpr std::uint8_t KnownVersion = 0;
constexpr std::uint64_t VoidReplyWaitMs = 50;

// By the status code that a failing reply begins with.
constexpr std::array StatusText{
    "OK - Success",
    "EINVAL - Generic error in input value (usually function returns)",
    "EUNSPEC - An unspecified error (e.g., state machine) occurred",
    "ETMCOUNT - Error in Tagged Message Count",
    "ETAGFLG - Error in Tagged Message Tag Flags",
    "ENOFIT - Error: tagged messages won't fit in frame",
    "ENOTOKEN - Error: no token",
    "ETOKEN - Error: token error",
    "ECATID - Error: invalid Category ID",
    "EFUNCID - Error: invalid Function ID",
    "EOPCODE - error: invalid or problem with opcode",
    "ERESP - Error in creating/tracking response",
    "EREADONLY - Error: TM is read only",
    "EWRITEONLY - Error: TM is write only",
    "ENOTHANDLED - Error: we decoded TM but didn't handle it",
    "EOSA - Error: we experienced an issue with the OSA layer",
    "EPROCESSING - Error: we experienced an error while trying to process opcode",
};

ReplyResult Success(Bytes value = {}) {
  ReplyResult result = Succeeded(ReplyProtocol::UniConnect, "Success");
  result.value = std::move(value);
  return result;
}

ReplyResult Failure(std::string statusName = {}, std::string message = {}) {
  return WithStatus(Failed(ReplyProtocol::UniConnect, std::move(statusName), std::move(message)), NoDeviceStatus);
}

ReplyResult WithData(ReplyResult result, ByteView data) {
  result.payload = data.empty() ? nullptr : utilities::Share(utilities::ToBytes(data));
  return result;
}

ReplyResult VoidReply() { return Failure("ErrorVoidReply", TimedOutMessage); }

ReplyResult InvalidFrame() { return Failure("ErrorParsingUCPReply", "The device response is not a valid UCP packet."); }

ReplyResult UnhandledSections() {
  return Failure("ErrorParsingUCPReply", "Parsing this type of response is not yet implemented.");
}

ReplyResult WrongMessageCount(std::size_t count) {
  return Failure("ErrorInvalidTaggedMessage",
                 count == 0 ? "Missing tagged message." : "Multiple tagged messages reply - parsing not implemented!");
}

ReplyResult DeviceError(const TaggedMessage& message) {
  if (message.payload.empty()) {
    return Failure();
  }
  const std::uint8_t status = message.payload.front();
  const std::string text = status < StatusText.size() ? Format(" (%s)", StatusText[status]) : std::string();
  return WithStatus(
      Failure("ErrorDeviceError", Format("The device returned the error code: %d%s.", status, text.c_str())), status);
}

// Category and function are compared with the request's only where the sequence numbers cannot match a reply to it.
ReplyResult CheckTaggedReply(const std::vector<TaggedMessage>& messages) {
  if (messages.size() != 1) {
    return WrongMessageCount(messages.size());
  }
  const TaggedMessage& message = messages.front();
  if ((message.flags & tag::Reply) == 0) {
    return Failure("ErrorDeviceError", "The device returned an invalid response.");
  }
  return (message.flags & tag::Error) != 0 ? DeviceError(message) : Success(utilities::ToBytes(message.payload));
}

ReplyResult CheckBlockReply(const std::optional<BlockSection>& request, const BlockSection& reply) {
  if ((reply.flags & block::Reply) == 0 || !request) {
    return Failure("ErrorUCPInvalidBTReply", "Not a valid block transfer reply.");
  }
  if ((reply.flags & block::DirectionBit) != (request->flags & block::DirectionBit)) {
    return Failure("ErrorUCPInvalidBTReply", "Block transfer reply direction not matching request direction.");
  }
  if ((reply.flags & block::Acknowledged) != 0 && (reply.flags & block::Nak) != 0) {
    return Failure("ErrorUCPBTNAKReply", "Block transfer NAK reply.");
  }
  return Success();
}

ReplyResult CheckEvent(const Sections& sections) {
  if (!sections.messages) {
    return UnhandledSections();
  }
  if (sections.messages->size() != 1) {
    return WrongMessageCount(sections.messages->size());
  }
  const TaggedMessage& message = sections.messages->front();
  if ((message.flags & tag::Error) != 0) {
    return DeviceError(message);
  }
  return Success(utilities::ByteWriter().U8(message.category).U8(message.function).Append(message.payload).Take());
}

ReplyResult CheckStreamedData(const Sections& sections) {
  if (!sections.block) {
    return Failure("ErrorUCPInvalidBTPacket", "Invalid block transfer packet.");
  }
  return sections.block->data.empty() ? Failure() : WithData(Success(), sections.block->data);
}

// Checks a frame that answers no request.
ReplyResult CheckUnsolicited(const Packet& packet, ReplyResult (*checkSections)(const Sections&)) {
  if (packet.IsVoid()) {
    return VoidReply();
  }
  const auto sections = ReadSections(packet.frame);
  if (!sections) {
    return InvalidFrame();
  }
  if (packet.header.version != KnownVersion) {
    return Failure("ErrorUnknownVersion", Format("Unknown protocol version (%d).", packet.header.version));
  }
  return checkSections(*sections);
}

// A component behind the device answers under its own sequence number, so a reply to a routed request is known by the
// message that it answers and by the token of its route, if it has one. A wrapped request may be answered for the
// wrapper or for the message inside it.
bool AnswersRoutedRequest(const Sections& sent, const Message& inner, const Sections& received) {
  if (!sent.messages || sent.messages->size() != 1 || !received.messages || received.messages->size() != 1) {
    return true;  // The checks that follow word the refusal.
  }
  const TaggedMessage& request = sent.messages->front();
  const TaggedMessage& reply = received.messages->front();
  const auto names = [&reply](std::uint8_t category, std::uint8_t function) {
    return reply.category == category && reply.function == function;
  };
  const bool sameToken = sent.routeToken.empty() || received.routeToken.empty() ||
                         std::ranges::equal(sent.routeToken, received.routeToken);
  return (names(request.category, request.function) || names(inner.category, inner.function)) && sameToken;
}

}  // namespace

Packet::Packet(Header frameHeader, Message message, const Delivery& delivery)
    : protocol::Packet(std::move(message)), header(frameHeader) {
  frame = WriteTaggedFrame(header, *this, delivery);
}

Packet::Packet(Header frameHeader, BlockTransfer transfer)
    : protocol::Packet(WriteBlockFrame(frameHeader, transfer)), header(frameHeader) {
  payload = std::move(transfer.data);
  name = std::move(transfer.name);
}

Packet::Packet(Bytes received) : protocol::Packet(std::move(received)), header(ReadHeader(frame)) { payload = frame; }

bool Packet::IsVoid() const { return IsVoidFrame(frame); }

ReplyResult Packet::ParseReply(const PacketPtr& reply) const {
  const auto* answer = dynamic_cast<const Packet*>(reply.get());
  if (answer == nullptr || answer->IsVoid()) {
    return WithRetry(VoidReply(), VoidReplyWaitMs);
  }
  const auto received = ReadSections(answer->frame);
  if (!received) {
    return InvalidFrame();
  }
  if (answer->header.version != header.version) {
    return Failure("ErrorUnknownVersion", Format("Protocol version mismatch between host (%d) and device (%d).",
                                                 header.version, answer->header.version));
  }
  const Sections sent = ReadSections(frame).value_or(Sections{});
  if (!sent.routed && answer->header.deviceSequence != header.sequence) {
    return WithRetry(Failure("ErrorSequenceNumber", Format("Sequence mismatch between host (%d) and device (%d).",
                                                           header.sequence, answer->header.deviceSequence)));
  }
  // A late reply to another request is passed over, as if nothing had come.
  if (sent.routed && !AnswersRoutedRequest(sent, *this, *received)) {
    return WithRetry(VoidReply(), VoidReplyWaitMs);
  }
  if (received->messages) {
    return CheckTaggedReply(*received->messages);
  }
  if (received->block) {
    return WithData(CheckBlockReply(sent.block, *received->block), received->block->data);
  }
  return UnhandledSections();
}

ReplyResult Packet::ParseTaggedReply() const { return CheckUnsolicited(*this, CheckEvent); }

ReplyResult Packet::ParseBlockTransferReply() const { return CheckUnsolicited(*this, CheckStreamedData); }

}  // namespace zelmar::protocol::uni_connect
