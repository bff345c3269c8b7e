#include "Protocol/Packet/ConfigurationPacket.h"

#include <optional>
#include <string_view>

#include "Protocol/Packet/Outcomes.h"
#include "Utilities/ByteReader.h"
#include "Utilities/ByteWriter.h"
#include "Utilities/Crc16.h"
#include "Utilities/Format.h"
#include "Utilities/Substrings.h"

namespace zelmar::protocol::configuration {
namespace {

using utilities::ByteReader;
using utilities::Bytes;
using utilities::ByteView;
using utilities::ByteWriter;
using utilities::Contains;
using utilities::Crc16;
using utilities::Format;

constexpr std::size_t CrcSize = 2;
constexpr std::size_t HeaderSize = 5;
constexpr std::size_t ShortestLength = 4;  // Category, function and CRC: the answer to an unknown request.
constexpr std::size_t LengthOverhead = 5;  // The same with the get/set id.
constexpr std::size_t LongestCountedPayload = 255;

// What a device sends in place of the sequence number.
constexpr std::uint8_t NakSequence = 0x80;
constexpr std::uint8_t CorruptPayloadSequence = 0x81;

// A frame, cut where its length byte says.
struct Layout {
  Header header;
  bool hasHeader = false;
  bool headerIntact = false;
  std::uint8_t length = 0;
  ByteView body;  // Without its CRC.
  bool bodyIntact = true;
  bool complete = false;  // All the announced bytes are there.
};

Layout Cut(ByteView frame) {
  Layout layout;
  ByteReader in(frame);
  layout.header = {.version = in.U8(), .sequence = in.U8(), .source = in.U8(), .destination = in.U8()};
  layout.length = in.U8();
  const std::uint16_t headerCrc = in.U16Be();
  layout.hasHeader = in.Ok();
  layout.headerIntact = layout.hasHeader && headerCrc == Crc16(frame.first(HeaderSize));
  if (layout.length >= ShortestLength) {
    layout.body = in.Take(layout.length - CrcSize);
    layout.bodyIntact = in.U16Be() == Crc16(layout.body);
  }
  layout.complete = in.Ok();
  return layout;
}

// Devices expect the sum to wrap for payloads of 251 to 255 bytes.
std::uint8_t LengthByte(std::size_t payloadSize) {
  return payloadSize > LongestCountedPayload ? 0 : static_cast<std::uint8_t>(payloadSize + LengthOverhead);
}

// A device confirms a set by returning the value, except where it stores something other than what it was sent.
bool EchoesSets(std::string_view name) {
  const bool componentInfo = Contains(name, "_info") && (Contains(name, "bar_") || Contains(name, "pod_"));
  return name != "real_time_clock" && !Contains(name, "room_dimensions_internal") && !componentInfo;
}

ReplyResult Fatal(std::string statusName, std::string message) {
  return Failed(ReplyProtocol::Configuration, std::move(statusName), std::move(message));
}

// The reply may be that of an earlier request, with ours still to come.
ReplyResult Transient(std::string statusName, std::string message) {
  return WithRetry(Fatal(std::move(statusName), std::move(message)));
}

ReplyResult InvalidLength() { return Fatal("ErrorInvalidLength", "The device returned an invalid data length."); }

ReplyResult Unrecognized() {
  return Fatal("ErrorUnrecognizedCategoryOrFunction", "The device did not recognize the requested category/function.");
}

std::optional<ReplyResult> FindAddressFault(const Header& request, const Header& reply) {
  if (reply.version != request.version) {
    return Fatal("ErrorUnknownVersion",
                 Format("Protocol version mismatch between host (%d and device (%d).", request.version, reply.version));
  }
  if (reply.sequence == NakSequence) {
    return Fatal("ErrorNAK", "The device did not recognize the request destination.");
  }
  if (reply.sequence == CorruptPayloadSequence) {
    return Fatal("ErrorCrcData", "The device determined our payload to be corrupt.");
  }
  if (reply.sequence > CorruptPayloadSequence) {
    return Fatal("ErrorDeviceError", Format("The device returned an unknown error code.%x", reply.sequence));
  }
  if (reply.sequence != request.sequence) {
    return Transient("ErrorSequenceNumber",
                     Format("The sequence number returned by device (%xdid not match the host sequence number (%x).",
                            reply.sequence, request.sequence));
  }
  if (reply.source != request.destination) {
    return Transient("ErrorSrcDestMismatch",
                     Format("The source returned from device (%xdid not match the host destination (%x).", reply.source,
                            request.destination));
  }
  return std::nullopt;
}

std::optional<ReplyResult> FindHeaderFault(const Header& request, const Layout& reply) {
  if (!reply.hasHeader) {
    return InvalidLength();
  }
  if (auto fault = FindAddressFault(request, reply.header)) {
    return fault;
  }
  if (!reply.headerIntact) {
    return Fatal("ErrorCrcHeader", "The device returned a header we deem to be corrupt.");
  }
  if (!reply.complete || (reply.length > 0 && reply.length < ShortestLength)) {
    return InvalidLength();
  }
  return std::nullopt;
}

std::optional<ReplyResult> FindBodyFault(const Message& request, const Message& reply, bool intact) {
  if (reply.category != request.category) {
    return Transient("ErrorUnknownCategoryId",
                     Format("The device does not support this CategoryId %d", request.category));
  }
  if (reply.function != request.function) {
    return Transient("ErrorUnknownSupportedFunction",
                     Format("The device does not support this FunctionId %d", request.function));
  }
  if (reply.getSet == GetSet::None) {
    return Unrecognized();
  }
  if (reply.getSet != GetSet::Set) {  // Gets are answered with '=' too.
    return Fatal("ErrorUnrecognizedGetSetIdentifier", "The device returned an invalid get/set identifier.");
  }
  const bool isSet = request.getSet == GetSet::Set;
  if (isSet && reply.payload.empty()) {
    return Unrecognized();
  }
  if (!intact) {
    return Fatal("ErrorCrcData", "The device returned payload data we deem to be corrupt.");
  }
  if (isSet && EchoesSets(request.name) && reply.payload != request.payload) {
    return Fatal("ErrorOutOfRange", "The payload value is out of device allowable range.");
  }
  return std::nullopt;
}

}  // namespace

Packet::Packet(Header frameHeader, Message message) : protocol::Packet(std::move(message)), header(frameHeader) {
  ByteWriter out;
  out.U8(header.version).U8(header.sequence).U8(header.source).U8(header.destination).U8(LengthByte(payload.size()));
  out.U16Be(Crc16(out.View()));
  out.U8(category).U8(function).U8(static_cast<std::uint8_t>(getSet)).Append(payload);
  out.U16Be(Crc16(out.View().subspan(HeaderSize + CrcSize)));
  frame = out.Take();
}

Packet::Packet(Bytes received) : protocol::Packet(std::move(received)) {
  const Layout layout = Cut(frame);
  header = layout.header;
  ByteReader body(layout.body);
  category = body.U8();
  function = body.U8();
  getSet = GetSet{body.U8()};
  payload = utilities::ToBytes(body.Rest());
}

bool Packet::IsVoid() const {
  const bool unaddressed = (header.version | header.sequence | header.source | header.destination) == 0;
  if (!unaddressed || category != 0 || function != 0 || getSet != GetSet::None) {
    return false;
  }
  return Cut(frame).complete || utilities::AllZero(frame);
}

ReplyResult Packet::ParseReply(const PacketPtr& reply) const {
  const auto* answer = dynamic_cast<const Packet*>(reply.get());
  if (answer == nullptr) {
    return Fatal(BadParseTarget, WrongFamilyMessage);
  }
  if (answer->IsVoid()) {
    return Transient("ErrorVoidReply", "The device returned a zero-filled buffer.");
  }
  const Layout layout = Cut(answer->frame);
  if (auto fault = FindHeaderFault(header, layout)) {
    return *fault;
  }
  if (auto fault = FindBodyFault(*this, *answer, layout.bodyIntact)) {
    return *fault;
  }
  return {.protocol = ReplyProtocol::Configuration, .ok = true, .statusName = "Success", .value = answer->payload};
}

}  // namespace zelmar::protocol::configuration
