#pragma once

#include <cstdint>

#include "Protocol/Packet/Packet.h"

namespace zelmar::protocol::firmware_load {

// The values of argument1.
namespace request {
inline constexpr std::uint16_t Erase = 0x0000;
inline constexpr std::uint16_t WriteBlock = 0x0100;
inline constexpr std::uint16_t Copy = 0x0200;
inline constexpr std::uint16_t Reset = 0x0300;
inline constexpr std::uint16_t CancelStatus = 0x0500;
}  // namespace request

// What a reply begins with.
namespace status {
inline constexpr std::uint8_t None = 0;
inline constexpr std::uint8_t Ready = 1;
inline constexpr std::uint8_t BlockWritten = 2;
inline constexpr std::uint8_t Copied = 3;
inline constexpr std::uint8_t AlsoCopied = 4;  // The host takes it for Copied.
inline constexpr std::uint8_t Busy = 255;
}  // namespace status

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
