#pragma once

#include "Protocol/Packet/Packet.h"

namespace zelmar::protocol::firmware_version {

// The request and the reply of the "fw-version" channel. Its `frame` stays empty.
class Packet : public protocol::Packet {
 public:
  Packet() = default;
  explicit Packet(utilities::Bytes received);

  // A reply that has no bytes and fails the check.
  static PacketPtr FailedRead();

  // Gives the reply's `bytes` as `value`.
  ReplyResult ParseReply(const PacketPtr& reply) const override;

  utilities::Bytes bytes;  // The version report as it was read; empty when the read failed.

 private:
  bool readFailed_ = false;
};

}  // namespace zelmar::protocol::firmware_version
