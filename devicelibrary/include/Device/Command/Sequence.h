#pragma once

#include <cstdint>

namespace zelmar::device::command {

// The numbers that a protocol's requests take in turn.
struct SequenceRange {
  constexpr std::uint8_t After(std::uint8_t number) const {
    return number < min || number >= max ? min : static_cast<std::uint8_t>(number + 1);
  }

  std::uint8_t min = 0;
  std::uint8_t max = 0;
};

inline constexpr SequenceRange ConfigSequences{0, 127};
inline constexpr SequenceRange UcpSequences{2, 255};

// The protocol version that requests carry in their header.
inline constexpr std::uint8_t ConfigHeader = 1;
inline constexpr std::uint8_t UcpHeader = 0;

}  // namespace zelmar::device::command
