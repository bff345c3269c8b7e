#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "Utilities/Bytes.h"

namespace zelmar::utilities {

// Unsigned LEB128: seven bits to a byte, lowest first, with the top bit set on every byte but the last.
constexpr std::size_t MaxVarIntLength = 10;

// Decodes the value at the start of `bytes`. If it does not end within them, or within `maxLength`, all fields are 0.
struct VarIntDecoder {
  VarIntDecoder(ByteView bytes, std::size_t maxLength);

  std::uint64_t value = 0;
  std::size_t bytesUsed = 0;
  bool ok = false;
};

// Encodes a value. If it needs more than `capacity` bytes, `ok` is false and there are no bytes.
struct VarIntEncoder {
  VarIntEncoder(std::uint64_t value, std::size_t capacity);

  ByteView Encoded() const { return ByteView(buffer).first(bytesUsed); }

  std::array<std::uint8_t, MaxVarIntLength> buffer{};
  std::size_t bytesUsed = 0;
  bool ok = false;
};

}  // namespace zelmar::utilities
