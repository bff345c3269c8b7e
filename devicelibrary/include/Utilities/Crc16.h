#pragma once

#include <cstdint>

#include "Utilities/Bytes.h"

namespace zelmar::utilities {

// CRC-16/MODBUS.
std::uint16_t Crc16(ByteView bytes);

}  // namespace zelmar::utilities
