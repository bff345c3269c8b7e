#pragma once

#include <cstdint>

namespace zelmar::protocol::uni_connect {

// Addresses a UCP frame to a component behind the device. A default one means "not routed".
struct RoutingHeader {
  std::uint8_t sourceNode = 0;
  std::uint8_t sourcePort = 0;
  std::uint8_t destinationNode = 0;
  std::uint8_t destinationPort = 0;
  bool longForm = false;
  std::uint8_t tokenHigh = 0;  // The token is sent only when this byte is not 0.
  std::uint8_t tokenLow = 0;

  constexpr bool IsPresent() const {
    return sourceNode != 0 && sourcePort != 0 && destinationNode != 0 && destinationPort != 0;
  }

  friend constexpr bool operator==(const RoutingHeader&, const RoutingHeader&) = default;
};

}  // namespace zelmar::protocol::uni_connect
