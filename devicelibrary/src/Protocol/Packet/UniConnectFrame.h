#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "Protocol/Packet/UniConnectPacket.h"

// The layout of UCP frames: writing them, and finding the way through received ones.
namespace zelmar::protocol::uni_connect {

// The high nibble of a tagged message's first byte.
namespace tag {
inline constexpr std::uint8_t Reply = 0x80;
inline constexpr std::uint8_t Get = 0x40;    // In a request.
inline constexpr std::uint8_t Error = 0x40;  // In a reply.
inline constexpr std::uint8_t Acknowledged = 0x20;
inline constexpr std::uint8_t ReplyExpected = 0x10;
}  // namespace tag

// The first byte of a block-transfer section.
namespace block {
inline constexpr std::uint8_t Reply = 0x80;
inline constexpr std::uint8_t Acknowledged = 0x10;
inline constexpr std::uint8_t ReplyExpected = 0x08;  // In a request.
inline constexpr std::uint8_t Nak = 0x08;            // In an acknowledged reply.
inline constexpr std::uint8_t DirectionBit = 0x01;
}  // namespace block

struct TaggedMessage {
  std::uint8_t flags = 0;
  std::uint8_t category = 0;
  std::uint8_t function = 0;
  utilities::ByteView payload;
};

struct BlockSection {
  std::uint8_t flags = 0;
  utilities::ByteView data;
};

// The parts of a frame that the library uses. The views point into the frame.
struct Sections {
  std::optional<std::vector<TaggedMessage>> messages;
  std::optional<BlockSection> block;
  bool routed = false;
  utilities::ByteView routeToken;  // Empty unless the routing header carries a token.
};

// Both throw std::length_error when a length does not fit its field.
utilities::Bytes WriteTaggedFrame(const Header& header, const Message& message, const Delivery& delivery);
utilities::Bytes WriteBlockFrame(const Header& header, const BlockTransfer& transfer);

// All 0 when the frame is too short to have one.
Header ReadHeader(utilities::ByteView frame);

// Nothing unless the sections end exactly where the header says. Padding may follow them.
std::optional<Sections> ReadSections(utilities::ByteView frame);

// Too short for a header, or zeros where header and length should be.
bool IsVoidFrame(utilities::ByteView frame);

}  // namespace zelmar::protocol::uni_connect
