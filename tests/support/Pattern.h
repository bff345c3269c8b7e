#pragma once

#include <cstddef>
#include <cstdint>

#include "Utilities/Bytes.h"

namespace zelmar::test {

// Bytes without a period, so that a piece that is lost, repeated or misplaced shows. A shorter run begins a longer one.
inline utilities::Bytes Pattern(std::size_t size) {
  utilities::Bytes bytes(size);
  std::uint32_t state = 1;
  for (std::uint8_t& byte : bytes) {
    state = state * 1664525 + 1013904223;
    byte = static_cast<std::uint8_t>(state >> 24);
  }
  return bytes;
}

}  // namespace zelmar::test
