#include "support/Peers/WireFrames.h"

#include "Utilities/ByteReader.h"
#include "Utilities/ByteWriter.h"

namespace zelmar::test {
namespace {

using utilities::ByteReader;
using utilities::Bytes;
using utilities::ByteView;
using utilities::ByteWriter;
using utilities::ToBytes;

constexpr std::uint8_t UcpSync = 0xCC;
constexpr std::uint8_t TaggedSection = 0x01;
constexpr std::uint8_t RouteSection = 0x04;
constexpr std::uint16_t LengthBits = 0x0FFF;
constexpr std::uint16_t WantsReplyFlag = 0x1000;
constexpr std::uint16_t GetFlag = 0x4000;
constexpr std::uint16_t ReplyFlags = 0x8000;
constexpr std::uint16_t ErrorFlags = 0xC000;
constexpr std::uint8_t WrapperId = 9;  // Both its category and its function.

std::uint16_t ModbusCrc(ByteView bytes) {
  unsigned crc = 0xFFFF;
  for (const std::uint8_t byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 1) != 0 ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
  }
  return static_cast<std::uint16_t>(crc);
}

std::optional<WireRequest> DecodeConfiguration(ByteView frame) {
  ByteReader in(frame);
  WireRequest request{.version = in.U8(), .sequence = in.U8(), .source = in.U8(), .destination = in.U8()};
  const std::size_t length = in.U8();
  const std::uint16_t headerCrc = in.U16Be();

  // The length byte cannot describe a long payload; such a frame is never padded.
  const ByteView body = in.Take((length < 5 ? in.Remaining() : length) - 2);
  if (in.U16Be() != ModbusCrc(body) || !in.Ok() || headerCrc != ModbusCrc(frame.first(5))) {
    return std::nullopt;
  }
  ByteReader fields(body);
  request.category = fields.U8();
  request.function = fields.U8();
  request.isSet = fields.U8() == '=';
  request.payload = ToBytes(fields.Rest());
  return request;
}

// Returns the message's flags and length.
std::uint16_t ReadMessage(ByteReader& in, WireRequest& request) {
  const std::uint16_t tag = in.U16Be();
  request.category = in.U8();
  request.function = in.U8();
  request.payload = ToBytes(in.Take(tag & LengthBits));
  return tag;
}

void Unwrap(WireRequest& request) {
  WireRequest inner = request;
  ByteReader in(request.payload);
  inner.wrapTarget = in.U8();
  ReadMessage(in, inner);
  inner.isSet = !inner.payload.empty();
  if (in.Ok() && in.Remaining() == 0) {
    request = inner;
  }
}

std::optional<WireRequest> DecodeUcp(ByteView frame) {
  ByteReader in(frame);
  WireRequest request{.isUcp = true, .version = in.Skip(1).U8(), .sequence = in.U8()};
  const bool tagged = (in.Skip(1).U8() & TaggedSection) != 0;
  const std::size_t length = ReadLeb128(in);
  ByteReader sections(in.Take(length));
  const std::uint8_t count = sections.U8();
  const std::uint16_t tag = ReadMessage(sections, request);
  request.isSet = (tag & GetFlag) == 0;
  request.wantsReply = (tag & WantsReplyFlag) != 0;
  request.route = ToBytes(sections.Rest());
  if (!tagged || count != 1 || !sections.Ok()) {
    return std::nullopt;
  }
  if (request.category == WrapperId && request.function == WrapperId) {
    Unwrap(request);
  }
  return request;
}

// The way back: the request's routing header with source and destination exchanged, and the same token.
Bytes ReturnRoute(const Bytes& route) {
  constexpr std::uint8_t LongForm = 0x80;
  constexpr std::uint8_t AddressBits = 0x3F;
  Bytes back = route;
  back.at(0) = static_cast<std::uint8_t>((route.at(0) & LongForm) | (route.at(1) & AddressBits));
  back.at(1) = route.at(0) & AddressBits;
  return back;
}

Bytes TaggedFrame(const WireRequest& request, std::uint16_t flags, const Bytes& payload) {
  ByteWriter out;
  out.U8(1).U16Be(static_cast<std::uint16_t>(flags | payload.size())).U8(request.category).U8(request.function);
  out.Append(payload);
  const bool routed = request.route.size() >= 2;
  if (routed) {
    out.Append(ReturnRoute(request.route));
  }
  Bytes frame = UcpFrame(request.sequence, TaggedSection | (routed ? RouteSection : 0), out.Take());
  frame.at(1) = request.version;
  return frame;
}

}  // namespace

std::size_t ReadLeb128(ByteReader& in) {
  std::size_t value = 0;
  for (int shift = 0; shift < 28; shift += 7) {
    const std::size_t byte = in.U8();
    value |= (byte & 0x7F) << shift;
    if (byte < 0x80) {
      break;
    }
  }
  return value;
}

Bytes Leb128(std::size_t value) {
  ByteWriter out;
  for (; value >= 0x80; value >>= 7) {
    out.U8(static_cast<std::uint8_t>(value | 0x80));
  }
  return out.U8(static_cast<std::uint8_t>(value)).Take();
}

std::optional<WireRequest> DecodeRequest(ByteView frame) {
  return ByteReader(frame).U8() == UcpSync ? DecodeUcp(frame) : DecodeConfiguration(frame);
}

Bytes ValueReply(const WireRequest& request, const Bytes& value) {
  if (request.isUcp) {
    return TaggedFrame(request, ReplyFlags, value);
  }
  return ConfigurationFrame(request.version, request.sequence, request.destination, request.source,
                            ByteWriter().U8(request.category).U8(request.function).U8('=').Append(value).Take());
}

Bytes ErrorReply(const WireRequest& request, std::uint8_t code) {
  if (request.isUcp) {
    return TaggedFrame(request, ErrorFlags, {code});
  }
  return ConfigurationFrame(request.version, code, request.destination, request.source,
                            {request.category, request.function});
}

Bytes UcpEvent(std::uint8_t category, std::uint8_t function, const Bytes& value) {
  return TaggedFrame({.category = category, .function = function}, 0, value);
}

Bytes UcpFrame(std::uint8_t deviceSequence, std::uint8_t sectionFlags, const Bytes& sections) {
  ByteWriter out;
  out.U8(UcpSync).U8(0).U8(1).U8(deviceSequence).U8(sectionFlags);
  return out.Append(Leb128(sections.size())).Append(sections).Take();
}

Bytes ConfigurationFrame(std::uint8_t version, std::uint8_t sequence, std::uint8_t source, std::uint8_t destination,
                         const Bytes& body) {
  const Bytes header{version, sequence, source, destination, static_cast<std::uint8_t>(body.size() + 2)};
  return ByteWriter().Append(header).U16Be(ModbusCrc(header)).Append(body).U16Be(ModbusCrc(body)).Take();
}

}  // namespace zelmar::test
