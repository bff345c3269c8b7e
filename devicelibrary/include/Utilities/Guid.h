#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Guid.h"
#include "Utilities/Bytes.h"

namespace zelmar::utilities {

using platform::Guid;

constexpr std::size_t GuidSize = 16;

// A new random GUID, unless the system cannot make one.
std::optional<Guid> CreateGuid();

// The text form is "{00000001-0002-0003-0405-060708090a0b}". It is written in lower case and read in either case.
std::string GuidToString(const Guid& id);
std::optional<Guid> StringToGuid(std::string_view text);

// The binary form is the record as it lies in memory on Windows: the three numbers little-endian, then data4.
// Reading takes the first 16 bytes, and gives nothing if there are fewer.
Bytes GuidToBytes(const Guid& id);
std::optional<Guid> BytesToGuid(ByteView bytes);

}  // namespace zelmar::utilities
