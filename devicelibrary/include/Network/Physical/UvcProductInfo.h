#pragma once

#include <cstdint>
#include <string>

namespace zelmar::network::physical {

// A generic UVC camera that could be managed.
struct UvcProductInfo {
  std::uint32_t vid = 0;
  std::uint32_t pid = 0;
  std::wstring friendlyName;

  friend bool operator==(const UvcProductInfo&, const UvcProductInfo&) = default;
};

}  // namespace zelmar::network::physical
