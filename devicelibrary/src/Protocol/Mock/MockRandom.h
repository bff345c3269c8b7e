#pragma once

#include <cstdint>

// Draws from the one random engine that all simulated devices share. Any thread may call these.
namespace zelmar::protocol::channel {

// Both ends are included. Throws std::invalid_argument when the minimum is above the maximum.
std::int32_t RandomRange(std::int32_t min, std::int32_t max);
std::uint32_t UnsignedRandomRange(std::uint32_t min, std::uint32_t max);

bool RandomBoolean();

}  // namespace zelmar::protocol::channel
