#pragma once

#include <cstdint>

#include "Protocol/Packet/Packet.h"

namespace zelmar::protocol::firmware_load {

// A request of the "fw-load" channel. The loader makes the bytes, and they are sent as they are.
class CommandPacket : public Packet {
 public:
  explicit CommandPacket(utilities::Bytes command);

  // Both `ok` and `retry` mean that the device answered but has not yet reached the state that was asked for.
  ReplyResult ParseReply(const PacketPtr& reply) const override;

  std::uint16_t argument1 = 0;  // The request code: bytes 1 and 2, big-endian.
};

class ReplyPacket : public Packet {
 public:
  explicit ReplyPacket(utilities::Bytes received);

  // Always fails: a reply is never a request.
  ReplyResult ParseReply(const PacketPtr& reply) const override;

  std::uint8_t status = 0;  // The first byte.
};

}  // namespace zelmar::protocol::firmware_load
