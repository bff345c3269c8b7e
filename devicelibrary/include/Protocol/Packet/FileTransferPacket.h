#pragma once

#include <cstdint>

#include "Protocol/Packet/Packet.h"

namespace zelmar::protocol::file_transfer {

namespace operation {
inline constexpr std::uint8_t Data = 0;
inline constexpr std::uint8_t Request = 1;
inline constexpr std::uint8_t Status = 2;  // Asks for the outcome of the latest request.
inline constexpr std::uint8_t TransferStatus = 3;
}  // namespace operation

// The values of argument1.
namespace request {
inline constexpr std::uint16_t OpenForWrite = 0x0100;
inline constexpr std::uint16_t OpenForRead = 0x0200;
inline constexpr std::uint16_t BlockStatus = 0x0400;
inline constexpr std::uint16_t Close = 0x0500;
inline constexpr std::uint16_t Delete = 0x0700;
inline constexpr std::uint16_t Cancel = 0x0800;
inline constexpr std::uint16_t ReadTransferStatus = 0x0100;  // With operation::TransferStatus.
}  // namespace request

// The refusals that the host tells apart.
namespace status {
inline constexpr std::uint8_t Busy = 10;
inline constexpr std::uint8_t NoReply = 11;
inline constexpr std::uint8_t Refused = 13;
inline constexpr std::uint8_t NothingToDelete = 15;
inline constexpr std::uint8_t NotReady = 0xFF;
}  // namespace status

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

  // A data reply gives the bytes of the file as its `value`.
  ReplyResult ParseReply(const PacketPtr& reply) const override;
  bool IsVoid() const override;

  Header header;
  utilities::Bytes data;  // In most replies, one status byte.

 private:
  bool truncated_ = false;
};

}  // namespace zelmar::protocol::file_transfer
