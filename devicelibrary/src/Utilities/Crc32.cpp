#include "Utilities/Crc32.h"

#include <array>

namespace zelmar::utilities {
namespace {

constexpr std::uint32_t ReflectedPolynomial = 0xEDB88320;

constexpr std::array<std::uint32_t, 256> MakeTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t byte = 0; byte < table.size(); ++byte) {
    std::uint32_t remainder = byte;
    for (int bit = 0; bit < 8; ++bit) {
      remainder = remainder >> 1 ^ ((remainder & 1) != 0 ? ReflectedPolynomial : 0);
    }
    table[byte] = remainder;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> Table = MakeTable();

}  // namespace

std::uint32_t Crc32(std::uint32_t crc, ByteView data) {
  std::uint32_t remainder = ~crc;
  for (const std::uint8_t byte : data) {
    remainder = Table[(remainder ^ byte) & 0xFF] ^ remainder >> 8;
  }
  return ~remainder;
}

}  // namespace zelmar::utilities
