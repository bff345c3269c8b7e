#pragma once

#include <array>
#include <compare>
#include <cstdint>

#include "Platform/Result.h"

namespace zelmar::platform {

// The Windows GUID record.
struct Guid {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  std::array<std::uint8_t, 8> data4{};

  friend auto operator<=>(const Guid&, const Guid&) = default;
};

class GuidSource {
 public:
  virtual ~GuidSource() = default;

  // A new random GUID.
  virtual Result<Guid> Create() = 0;
};

}  // namespace zelmar::platform
