#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "Protocol/Mock/Mock.h"
#include "Utilities/ByteReader.h"

namespace zelmar::protocol::channel {

// What became of a request that was written to a simulated device.
enum class Outcome {
  Refused,
  Accepted,   // The reply is whatever the document holds.
  Confirmed,  // The value was stored, or the action done. A set is answered with its own payload.
};

constexpr Outcome ConfirmedIf(bool done) { return done ? Outcome::Confirmed : Outcome::Accepted; }

// A get or a set of one property, on a device whose document is open.
struct PropertyRequest {
  PropertyRequest(Mock& device, const Packet& request, std::string wireName);

  bool IsSet() const { return packet.getSet == GetSet::Set; }
  bool IsForHub() const { return type == "VEXA_SystemHub"; }
  bool HasZones() const;

  // Where the property's own value is kept.
  KeyPath StatePath() const { return {"state", key}; }
  bool Has(const KeyPath& path) const { return mock.Exists(path) != ValueKind::Absent; }

  // Whether the property's value is "true", or a number other than 0.
  bool IsSwitchedOn() const { return mock.GetInt(StatePath()) != 0 || mock.GetString(StatePath()) == "true"; }

  // Throws std::out_of_range when the payload has fewer than `size` bytes.
  utilities::ByteReader Payload(std::size_t size) const;

  // Between a byte value and its name among the request's value texts.
  std::optional<std::string> TextOf(std::uint8_t value) const;
  std::optional<std::uint8_t> ValueOf(const std::string& text) const;

  Mock& mock;
  const Packet& packet;
  const std::string name;
  const std::string type;  // The document's product.
  std::string key;
};

}  // namespace zelmar::protocol::channel
