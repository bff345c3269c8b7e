#include "Utilities/VarInt.h"

#include <algorithm>

namespace zelmar::utilities {
namespace {

constexpr unsigned GroupBits = 7;
constexpr std::uint8_t GroupMask = 0x7F;
constexpr std::uint8_t MoreFollows = 0x80;

}  // namespace

VarIntDecoder::VarIntDecoder(ByteView bytes, std::size_t maxLength) {
  const std::size_t limit = std::min({bytes.size(), maxLength, MaxVarIntLength});
  std::uint64_t decoded = 0;
  for (std::size_t index = 0; index < limit; ++index) {
    decoded |= static_cast<std::uint64_t>(bytes[index] & GroupMask) << (GroupBits * index);
    if ((bytes[index] & MoreFollows) == 0) {
      value = decoded;
      bytesUsed = index + 1;
      ok = true;
      return;
    }
  }
}

VarIntEncoder::VarIntEncoder(std::uint64_t value, std::size_t capacity) {
  std::size_t length = 0;
  for (; value > GroupMask; value >>= GroupBits) {
    buffer[length++] = static_cast<std::uint8_t>(value | MoreFollows);
  }
  buffer[length++] = static_cast<std::uint8_t>(value);
  ok = length <= capacity;
  bytesUsed = ok ? length : 0;
}

}  // namespace zelmar::utilities
