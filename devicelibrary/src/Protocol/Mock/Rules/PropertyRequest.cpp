#include "Protocol/Mock/Rules/PropertyRequest.h"

#include <stdexcept>
#include <utility>

#include "Protocol/Mock/MockProduct.h"
#include "Protocol/Mock/StateKeys.h"

namespace zelmar::protocol::channel {

PropertyRequest::PropertyRequest(Mock& device, const Packet& request, std::string wireName)
    : mock(device),
      packet(request),
      name(std::move(wireName)),
      type(device.GetString({"type"})),
      key(WireNameToStateKey(name)) {}

bool PropertyRequest::HasZones() const { return ProductNamed(type) == device::ProductType::Qorb9 || IsVexaType(type); }

utilities::ByteReader PropertyRequest::Payload(std::size_t size) const {
  if (packet.payload.size() < size) {
    throw std::out_of_range("The payload of " + name + " is shorter than " + std::to_string(size) + " bytes.");
  }
  return utilities::ByteReader(packet.payload);
}

std::optional<std::string> PropertyRequest::TextOf(std::uint8_t value) const {
  const auto entry = packet.valueTexts.find(value);
  return entry == packet.valueTexts.end() ? std::nullopt : std::optional(entry->second);
}

std::optional<std::uint8_t> PropertyRequest::ValueOf(const std::string& text) const {
  for (const auto& [value, valueText] : packet.valueTexts) {
    if (valueText == text) {
      return value;
    }
  }
  return std::nullopt;
}

}  // namespace zelmar::protocol::channel
