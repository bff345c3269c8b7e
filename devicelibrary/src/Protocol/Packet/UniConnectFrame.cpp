#include "Protocol/Packet/UniConnectFrame.h"

#include <algorithm>
#include <array>
#include <bit>
#include <stdexcept>

#include "Utilities/ByteReader.h"
#include "Utilities/ByteWriter.h"
#include "Utilities/VarInt.h"

namespace zelmar::protocol::uni_connect {
namespace {

using utilities::ByteReader;
using utilities::Bytes;
using utilities::ByteView;
using utilities::ByteWriter;

constexpr std::uint8_t Sync = 0xCC;
constexpr std::size_t HeaderSize = 5;
constexpr std::size_t MaxLengthSize = 4;
constexpr std::size_t TrailerSize = 2;

// The section flags. The sections follow one another in this order.
constexpr std::uint8_t HasMessages = 0x01;
constexpr std::uint8_t HasBlock = 0x02;
constexpr std::uint8_t HasRoute = 0x04;
constexpr std::uint8_t HasExtra = 0x08;
constexpr std::uint8_t HasTrailer = 0x40;

constexpr std::uint8_t MessageCountMask = 0x3F;
constexpr std::uint8_t MessageFlagsMask = 0xF0;
constexpr std::uint16_t MessageLengthMask = 0x0FFF;
constexpr std::uint8_t WrapperCategory = 9;
constexpr std::uint8_t WrapperFunction = 9;

constexpr std::uint8_t LongRoute = 0x80;
constexpr std::uint8_t LongRouteToken = 0x10;
constexpr std::uint8_t TokenOption = 0x01;
constexpr std::size_t TokenSize = 2;

constexpr std::uint8_t ExtraHasFields = 0x80;
constexpr std::uint8_t ExtraFieldsMask = 0x1F;  // One byte follows for each of these bits.

// The sizes of the optional fields that a mask announces, from bit 0 up.
using FieldSizes = std::array<std::size_t, 8>;
constexpr FieldSizes BlockFieldSizes{2, 2, 2, 2, 4, 4, 2, 2};
constexpr FieldSizes RouteOptionSizes{2, 2, 12, 8, 4, 4, 4, 4};

constexpr std::uint8_t FlagIf(bool condition, std::uint8_t flag) { return condition ? flag : 0; }

void WriteLength(ByteWriter& out, std::size_t length) {
  const utilities::VarIntEncoder encoder(length, MaxLengthSize);
  if (!encoder.ok) {
    throw std::length_error("The data does not fit in a UCP frame.");
  }
  out.Append(encoder.Encoded());
}

void WriteRoute(ByteWriter& out, const RoutingHeader& route) {
  const auto address = [](std::uint8_t node, std::uint8_t port) {
    return static_cast<std::uint8_t>((node & 7) << 3 | (port & 7));
  };
  const bool hasToken = route.tokenHigh != 0;
  out.U8(FlagIf(route.longForm, LongRoute) | address(route.destinationNode, route.destinationPort));
  out.U8(address(route.sourceNode, route.sourcePort)).U8(0);
  if (route.longForm) {
    out.U8(FlagIf(hasToken, LongRouteToken));
  }
  out.U8(FlagIf(hasToken, TokenOption));
  if (hasToken) {
    out.U8(route.tokenHigh).U8(route.tokenLow);
  }
}

// Completes a frame whose first section has been written.
Bytes FinishFrame(const Header& header, std::uint8_t sectionFlag, ByteWriter& sections, const RoutingHeader& route) {
  if (route.IsPresent()) {
    WriteRoute(sections, route);
  }
  ByteWriter out;
  out.U8(Sync).U8(header.version).U8(header.sequence).U8(header.deviceSequence);
  out.U8(sectionFlag | FlagIf(route.IsPresent(), HasRoute));
  WriteLength(out, sections.Size());
  return out.Append(sections.View()).Take();
}

void WriteMessage(ByteWriter& out, const TaggedMessage& message) {
  out.U16Be(static_cast<std::uint16_t>(std::size_t{message.flags} << 8 | message.payload.size()));
  out.U8(message.category).U8(message.function).Append(message.payload);
}

std::uint8_t ReplyExpectedFlag(GetSet getSet) {
  return FlagIf(getSet != GetSet::GetNoReply && getSet != GetSet::SetNoReply, tag::ReplyExpected);
}

std::uint8_t MessageFlags(GetSet getSet, bool isReply) {
  if (isReply) {
    return tag::Reply | tag::Acknowledged;
  }
  return FlagIf(getSet == GetSet::Get || getSet == GetSet::GetNoReply, tag::Get) | ReplyExpectedFlag(getSet);
}

std::uint8_t BlockFlags(const BlockTransfer& transfer) {
  const auto operation =
      static_cast<std::uint8_t>((static_cast<unsigned>(transfer.direction) & block::DirectionBit) |
                                (static_cast<unsigned>(transfer.opcode) & 3U) << 1 | (transfer.selector & 3U) << 5);
  if (!transfer.isReply) {
    return operation | FlagIf(transfer.replyExpected, block::ReplyExpected);
  }
  const std::uint8_t acknowledgement = block::Acknowledged | FlagIf(transfer.nak, block::Nak);
  return operation | block::Reply | FlagIf(transfer.replyExpected, acknowledgement);
}

// Returns the mask of the fields that it wrote.
std::uint8_t WriteBlockFields(ByteWriter& out, const BlockTransferFields& fields) {
  const std::array<std::optional<std::uint32_t>, 8> values{fields.field01, fields.field02, fields.field04,
                                                           fields.field08, fields.field10, fields.field20,
                                                           fields.field40, fields.field80};
  std::uint8_t mask = 0;
  for (std::size_t bit = 0; bit < values.size(); ++bit) {
    if (!values[bit]) {
      continue;
    }
    mask |= static_cast<std::uint8_t>(1U << bit);
    if (BlockFieldSizes[bit] == sizeof(std::uint32_t)) {
      out.U32Be(*values[bit]);
    } else {
      out.U16Be(static_cast<std::uint16_t>(*values[bit]));
    }
  }
  return mask;
}

std::optional<std::size_t> ReadLength(ByteReader& in) {
  const utilities::VarIntDecoder decoder(in.Peek(), MaxLengthSize);
  in.Skip(decoder.bytesUsed);
  return decoder.ok ? std::optional(static_cast<std::size_t>(decoder.value)) : std::nullopt;
}

void SkipFields(ByteReader& in, std::uint8_t mask, const FieldSizes& sizes) {
  for (std::size_t bit = 0; bit < sizes.size(); ++bit) {
    if ((mask >> bit & 1) != 0) {
      in.Skip(sizes[bit]);
    }
  }
}

// A message that the frame does not hold in full ends the list, and stays unread.
std::optional<std::vector<TaggedMessage>> ReadMessages(ByteReader& in) {
  const std::size_t count = in.U8() & MessageCountMask;
  if (in.Remaining() == 0) {
    return std::nullopt;
  }
  std::vector<TaggedMessage> messages;
  for (ByteReader ahead = in; messages.size() < count; in = ahead) {
    const std::uint16_t flagsAndLength = ahead.U16Be();
    const TaggedMessage message{.flags = static_cast<std::uint8_t>(flagsAndLength >> 8 & MessageFlagsMask),
                                .category = ahead.U8(),
                                .function = ahead.U8(),
                                .payload = ahead.Take(flagsAndLength & MessageLengthMask)};
    if (!ahead.Ok()) {
      break;
    }
    messages.push_back(message);
  }
  return messages;
}

std::optional<BlockSection> ReadBlock(ByteReader& in) {
  const std::uint8_t flags = in.U8();
  const std::uint8_t mask = in.U8();
  if (in.Remaining() == 0) {
    return BlockSection{.flags = flags, .data = {}};
  }
  const auto length = ReadLength(in);
  if (!length) {
    return std::nullopt;
  }
  SkipFields(in, mask, BlockFieldSizes);
  return BlockSection{.flags = flags, .data = in.Take(*length)};
}

// Returns the token, if there is one.
ByteView ReadRoute(ByteReader& in) {
  const bool longForm = (in.U8() & LongRoute) != 0;
  const std::uint8_t options = in.Skip(longForm ? 3 : 2).U8();
  const ByteView token =
      (options & TokenOption) != 0 ? in.Peek().first(std::min(in.Remaining(), TokenSize)) : ByteView();
  SkipFields(in, options, RouteOptionSizes);
  return token;
}

void SkipExtra(ByteReader& in) {
  const unsigned extra = in.U8();
  if ((extra & ExtraHasFields) != 0) {
    in.Skip(static_cast<std::size_t>(std::popcount(extra & ExtraFieldsMask)));
  }
}

}  // namespace

Bytes WriteTaggedFrame(const Header& header, const Message& message, const Delivery& delivery) {
  if (message.payload.size() > MaxTaggedPayloadSize(delivery.wrapTarget)) {
    throw std::length_error("The payload does not fit in a tagged message.");
  }
  ByteWriter sections;
  sections.U8(1);  // The message count.
  if (delivery.wrapTarget == 0) {
    const std::uint8_t flags = MessageFlags(message.getSet, delivery.isReply);
    WriteMessage(sections, {flags, message.category, message.function, message.payload});
  } else {
    ByteWriter wrapped;
    WriteMessage(wrapped.U8(delivery.wrapTarget), {0, message.category, message.function, message.payload});
    WriteMessage(sections, {ReplyExpectedFlag(message.getSet), WrapperCategory, WrapperFunction, wrapped.View()});
  }
  return FinishFrame(header, HasMessages, sections, delivery.route);
}

Bytes WriteBlockFrame(const Header& header, const BlockTransfer& transfer) {
  ByteWriter fields;
  const std::uint8_t mask = WriteBlockFields(fields, transfer.fields);
  ByteWriter sections;
  WriteLength(sections.U8(BlockFlags(transfer)).U8(mask), transfer.data.size());
  sections.Append(fields.View()).Append(transfer.data);
  return FinishFrame(header, HasBlock, sections, transfer.route);
}

Header ReadHeader(ByteView frame) {
  ByteReader in(ByteReader(frame).Take(HeaderSize));
  return {.version = in.Skip(sizeof(Sync)).U8(), .sequence = in.U8(), .deviceSequence = in.U8()};
}

std::optional<Sections> ReadSections(ByteView frame) {
  ByteReader in(frame);
  const std::uint8_t flags = in.Skip(HeaderSize - 1).U8();
  const auto has = [flags](std::uint8_t section) { return (flags & section) != 0; };
  const auto declaredLength = ReadLength(in);
  const std::size_t available = in.Remaining();

  Sections sections{.messages = has(HasMessages) ? ReadMessages(in) : std::nullopt,
                    .block = has(HasBlock) ? ReadBlock(in) : std::nullopt,
                    .routed = has(HasRoute)};
  if (has(HasMessages) != sections.messages.has_value() || has(HasBlock) != sections.block.has_value()) {
    return std::nullopt;
  }
  if (has(HasRoute)) {
    sections.routeToken = ReadRoute(in);
  }
  if (has(HasExtra)) {
    SkipExtra(in);
  }
  const std::size_t length = available - in.Remaining();
  if (has(HasTrailer)) {
    in.Skip(TrailerSize);  // The declared length does not count it.
  }
  if (!in.Ok() || declaredLength != length) {
    return std::nullopt;
  }
  return sections;
}

bool IsVoidFrame(ByteView frame) {
  ByteReader in(frame);
  ReadLength(in.Skip(HeaderSize));
  return !in.Ok() || utilities::AllZero(frame.first(frame.size() - in.Remaining()));
}

}  // namespace zelmar::protocol::uni_connect
