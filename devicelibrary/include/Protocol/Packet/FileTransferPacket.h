#pragma once

#include <cstdint>

#include "Protocol/Packet/Packet.h"

namespace zelmar::protocol::file_transfer {

struct Header {
  std::uint8_t operation = 0;
  std::uint16_t argument1 = 0;
  std::uint16_t argument2 = 0;  // The file id, in file operations.
  std::uint8_t argument3 = 0;
};

// A frame of the "file-transfer" channel:
//
//   operation argument1 argument2 argument3 length data...
class Packet : public protocol::Packet {
 public:
  // A request, or the reply of a simulated device. The length byte can describe 255 bytes of data.
  Packet(Header frameHeader, utilities::Bytes bytes);

  // A received frame, of any length. An empty one is void.
  explicit Packet(utilities::Bytes received);

  ReplyResult ParseReply(const PacketPtr& reply) const override;
  bool IsVoid() const override;

  Header header;
  utilities::Bytes data;  // In most replies, one status byte.

 private:
  bool truncated_ = false;
};

}  // namespace zelmar::protocol::file_transfer
