#pragma once

#include <cstdint>

#include "Protocol/Packet/Packet.h"

namespace zelmar::protocol::configuration {

struct Header {
  std::uint8_t version = 0;
  std::uint8_t sequence = 0;  // 0 to 127. A reply echoes it, or puts an error code from 0x80 up in its place.
  std::uint8_t source = 0;
  std::uint8_t destination = 0;
};

// A frame of the "config" channel:
//
//   version sequence source destination length CRC-16 | category function get/set payload... CRC-16
class Packet : public protocol::Packet {
 public:
  // A request, or the reply of a simulated device.
  Packet(Header frameHeader, Message message);

  // A received frame, of any length.
  explicit Packet(utilities::Bytes received);

  ReplyResult ParseReply(const PacketPtr& reply) const override;
  bool IsVoid() const override;

  Header header;
};

}  // namespace zelmar::protocol::configuration
