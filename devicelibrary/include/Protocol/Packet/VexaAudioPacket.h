#pragma once

#include "Protocol/Packet/Packet.h"

namespace zelmar::protocol::vexa_audio {

// A block of the VEXA audio stream, held in `payload`.
class Packet : public protocol::Packet {
 public:
  explicit Packet(utilities::Bytes block);

  // Checks this block by itself, and gives it as the result's `payload`.
  ReplyResult ParseReply() const;

  // The same check, of another block.
  ReplyResult ParseReply(const PacketPtr& reply) const override;

  bool IsVoid() const override { return payload.empty(); }
};

}  // namespace zelmar::protocol::vexa_audio
