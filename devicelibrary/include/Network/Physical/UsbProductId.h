#pragma once

#include <cstdint>

namespace zelmar::network::physical {

// The vendor id of all our own products.
constexpr std::uint32_t MakerVendorId = 0x4C87;

struct UsbProductId {
  std::uint32_t vid = 0;
  std::uint32_t pid = 0;

  friend constexpr bool operator==(const UsbProductId&, const UsbProductId&) = default;
};

}  // namespace zelmar::network::physical
