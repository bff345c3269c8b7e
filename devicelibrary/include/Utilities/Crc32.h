#pragma once

#include <cstdint>

#include "Utilities/Bytes.h"

namespace zelmar::utilities {

// The CRC-32 of Ethernet and zlib. `crc` is 0 to start, or an earlier result to continue.
std::uint32_t Crc32(std::uint32_t crc, ByteView data);

}  // namespace zelmar::utilities
