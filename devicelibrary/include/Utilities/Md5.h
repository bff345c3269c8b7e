#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "Utilities/Bytes.h"

namespace zelmar::utilities {

using Md5Digest = std::array<std::uint8_t, 16>;

// Writes the RFC 1321 digest and returns 0. Returns -1 and writes nothing if `data` points nowhere, as the view of a
// vector that has never held a byte does.
int Md5(ByteView data, Md5Digest& digest);

// 32 lower-case hexadecimal digits.
std::string Md5ToHex(const Md5Digest& digest);

}  // namespace zelmar::utilities
