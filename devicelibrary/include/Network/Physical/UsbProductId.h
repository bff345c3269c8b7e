#pragma once

#include <cstdint>

namespace zelmar::network::physical {

struct UsbProductId {
  std::uint32_t vid = 0;
  std::uint32_t pid = 0;

  friend constexpr bool operator==(const UsbProductId&, const UsbProductId&) = default;
};

}  // namespace zelmar::network::physical
