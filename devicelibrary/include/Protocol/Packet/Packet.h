#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "Device/Command/CommandDescriptor.h"
#include "Protocol/Packet/ReplyResult.h"
#include "Utilities/Bytes.h"

namespace zelmar::protocol {

// What a request asks for. A received packet may hold any other byte.
enum class GetSet : std::uint8_t {
  None = 0,
  Get = '?',
  Set = '=',
  GetNoReply = 'O',  // UCP only.
  SetNoReply = 'M',  // UCP only.
  MetadataOnly = 255,
};

// The id of a packet that does not choose one: whatever carries a value is a set.
constexpr GetSet GetSetFor(utilities::ByteView payload) { return payload.empty() ? GetSet::Get : GetSet::Set; }

// What a packet says, whichever family frames it.
struct Message {
  std::uint8_t category = 0;
  std::uint8_t function = 0;
  GetSet getSet = GetSet::None;
  utilities::Bytes payload{};

  // Never sent: the reply checks, cameras and simulated devices go by these.
  std::string name{};
  device::command::ValueTexts valueTexts{};
};

class Packet;
using PacketPtr = std::shared_ptr<Packet>;

// The base of every packet family. Facades frame a copy of `frame`, so a packet can be written any number of times.
class Packet : public Message {
 public:
  virtual ~Packet() = default;

  // Checks a reply against this request. The reply may be null or of another family; every outcome is in the result.
  virtual ReplyResult ParseReply(const PacketPtr& reply) const = 0;

  // True when the packet carries nothing usable, as after a read that timed out.
  virtual bool IsVoid() const { return false; }

  // The bytes on the wire, without what the transport adds around them.
  utilities::Bytes frame;

 protected:
  Packet() = default;
  explicit Packet(Message message) : Message(std::move(message)) {}
  explicit Packet(utilities::Bytes bytes) : frame(std::move(bytes)) {}
  Packet(const Packet&) = default;
  Packet& operator=(const Packet&) = default;
};

}  // namespace zelmar::protocol
