#pragma once

#include <cstdint>

namespace zelmar::device {

enum class ProductType : std::uint32_t {
  Qorb5 = 0,
  Qorb7 = 1,  // Also the dual-bar arrangement.
  Qorb9 = 2,  // Also the QORB7S, which runs the same firmware.
  Visk8 = 3,
  GenericUvc = 4,
  VexaHub = 5,
  VexaBar = 6,
  VexaPod = 7,
  Unknown = 8,
};

// The ports of a VEXA hub, each of which takes a bar or a pod.
inline constexpr unsigned HubPortCount = 6;

constexpr bool IsCamera(ProductType type) { return type == ProductType::Visk8 || type == ProductType::GenericUvc; }

constexpr bool IsVexa(ProductType type) {
  return type == ProductType::VexaHub || type == ProductType::VexaBar || type == ProductType::VexaPod;
}

}  // namespace zelmar::device
