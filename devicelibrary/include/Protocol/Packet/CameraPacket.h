#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "Protocol/Packet/Packet.h"

namespace zelmar::protocol::camera {

// Cameras have no frames. A request carries its parameters to the facade, which does the work and puts the outcome
// into the reply's `result`. A copy shares `record`.
class Packet : public protocol::Packet {
 public:
  Packet() = default;
  explicit Packet(Message message, std::uint32_t control = 0, utilities::SharedBytes callerRecord = nullptr)
      : protocol::Packet(std::move(message)), controlId(control), record(std::move(callerRecord)) {}

  // Hands over the reply's `result`.
  ReplyResult ParseReply(const PacketPtr& reply) const override;

  void SetResult(ReplyResult outcome) { result = std::move(outcome); }

  std::uint32_t controlId = 0;
  utilities::SharedBytes record;  // The caller's record, which the facade sends or fills. Null when there is none.
  ReplyResult result;
};

enum class FirmwareStep : std::uint8_t {
  Data = 1,  // The record is one block, header included.
  Reset = 2,
  EndOfTransfer = 3,
  FileInfo = 32,  // The record is the image's file descriptor.
};

// A step of a camera's firmware load. Its function id is a FirmwareStep.
class FirmwarePacket : public Packet {
 public:
  FirmwarePacket() = default;
  FirmwarePacket(std::uint8_t categoryId, std::uint8_t functionId, utilities::SharedBytes callerRecord = nullptr)
      : Packet({.category = categoryId, .function = functionId}, 0, std::move(callerRecord)) {}
};

}  // namespace zelmar::protocol::camera
