#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "Protocol/Packet/Packet.h"
#include "Protocol/Packet/RoutingHeader.h"

namespace zelmar::protocol::uni_connect {

struct Header {
  std::uint8_t version = 0;
  std::uint8_t sequence = 0;
  std::uint8_t deviceSequence = 0;  // 0 in a request. A reply carries the request's sequence here.
};

// How a tagged message travels.
struct Delivery {
  RoutingHeader route{};
  std::uint8_t wrapTarget = 0;  // Not 0: inside a wrapper message for that target.
  bool isReply = false;
};

// A command may hold any other 16-bit value. The section's header takes only the low two bits.
enum class BlockTransferOpcode : std::uint16_t { Xfer = 0, Init = 1, Exec = 2, Abort = 3 };

enum class Direction : std::uint8_t { Write = 0, Read = 1 };

// The optional numbers of a block transfer, named by their mask bits. Their meaning is up to the command.
struct BlockTransferFields {
  std::optional<std::uint16_t> field01{};
  std::optional<std::uint16_t> field02{};
  std::optional<std::uint16_t> field04{};
  std::optional<std::uint16_t> field08{};
  std::optional<std::uint32_t> field10{};
  std::optional<std::uint32_t> field20{};
  std::optional<std::uint16_t> field40{};
  std::optional<std::uint16_t> field80{};
};

struct BlockTransfer {
  BlockTransferOpcode opcode = BlockTransferOpcode::Xfer;
  std::uint8_t selector = 0;  // The stream class, 0 to 3.
  Direction direction = Direction::Write;
  bool replyExpected = false;  // In a reply: it carries an acknowledgement.
  BlockTransferFields fields{};
  utilities::Bytes data{};
  std::string name{};
  RoutingHeader route{};
  bool isReply = false;
  bool nak = false;  // The acknowledgement of a reply is negative.
};

// The largest payload that the 12-bit length of a tagged message can describe.
constexpr std::size_t MaxTaggedPayloadSize(std::uint8_t wrapTarget) { return wrapTarget == 0 ? 4095 : 4090; }

// A UCP frame:
//
//   0xCC version sequence deviceSequence sectionFlags remainingLength | sections...
class Packet : public protocol::Packet {
 public:
  // One tagged message. Throws std::length_error for a payload above MaxTaggedPayloadSize().
  Packet(Header frameHeader, Message message, const Delivery& delivery = {});

  // One block-transfer section. Throws std::length_error for more data than a frame can describe.
  Packet(Header frameHeader, BlockTransfer transfer);

  // A received frame, of any length. Its `payload` is the whole frame.
  explicit Packet(utilities::Bytes received);

  // A tagged reply gives its `value`, a block-transfer reply its data as `payload`.
  ReplyResult ParseReply(const PacketPtr& reply) const override;

  // Checks a pushed event by itself. Its `value` is category, function, then the message's payload.
  ReplyResult ParseTaggedReply() const;

  // Checks a frame of streamed data by itself.
  ReplyResult ParseBlockTransferReply() const;

  bool IsVoid() const override;

  Header header;  // All 0 when the frame is too short to have one.
};

}  // namespace zelmar::protocol::uni_connect
