#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Device/Command/Command.h"
#include "Device/Configuration/Property.h"
#include "Protocol/Packet/Packet.h"

namespace zelmar::device::configuration {

// One get or set of a property. It travels as a UCP tagged message on a "uniconnect" channel, and as a configuration
// packet on any other.
class Command final : public command::Command {
 public:
  // `index` picks a name of an indexed family. Throws when the device or the values are refused.
  Command(const Property& property, std::size_t index, command::CommandArgs args);

  ResponsePtr Execute() override;
  void DecodeResponse(Response& response) override { property_.decode(*this, response); }

  void SetStringValue(const std::string& value) override;

  // Also refuses a request in a direction that the property lacks, and a device whose UCP API is too old.
  void Validate() const override;

  // Sends the request and reads up to five replies, with doubling pauses. A failure reports the first bad reply.
  ResponsePtr Transact();

  // For a property that consists of several requests: runs another property on this thread and channel, under this
  // command's sequence number. A refusal comes back as a response that names this command.
  ResponsePtr RunSubCommand(const Property& property, std::vector<int> values, std::size_t index = 0) const;
  void AdvanceSequence();

  const Property& Declaration() const { return property_; }
  std::size_t Index() const { return index_; }
  bool IsSet() const { return getSet == protocol::GetSet::Set; }
  bool IsHub() const { return Product() == ProductType::VexaHub; }
  bool IsManufacturing() const { return DeviceInfo().buildType == firmware::BuildType::Manufacturing; }

  // Start out as declared; `prepare` may change them.
  MessageIds ids;
  protocol::GetSet getSet = protocol::GetSet::MetadataOnly;
  std::uint8_t wrapTarget = 0;  // Not 0: the UCP message travels inside a wrapper for that target.
  std::uint8_t minUcpApiVersion = 1;
  bool hidden = false;
  bool listed = true;  // False: neither the catalogue nor the push list has it.

 private:
  void CopyFacts();
  bool IsOnUcp() const;
  protocol::GetSet ConfigurationPacketOp() const;
  protocol::PacketPtr BuildRequest() const;
  ResponsePtr ReadReply(const protocol::Packet& request);

  const Property& property_;
  const std::size_t index_;
  std::uint8_t sequence_;
};

}  // namespace zelmar::device::configuration
