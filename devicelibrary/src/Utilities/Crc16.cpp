#include "Utilities/Crc16.h"

#include <array>

namespace zelmar::utilities {
namespace {

constexpr std::uint16_t ReflectedPolynomial = 0xA001;

constexpr auto NibbleTable = [] {
  std::array<std::uint16_t, 16> table{};
  for (unsigned nibble = 0; nibble < table.size(); ++nibble) {
    unsigned crc = nibble;
    for (int bit = 0; bit < 4; ++bit) {
      crc = (crc & 1) != 0 ? (crc >> 1) ^ ReflectedPolynomial : crc >> 1;
    }
    table[nibble] = static_cast<std::uint16_t>(crc);
  }
  return table;
}();

}  // namespace

std::uint16_t Crc16(ByteView bytes) {
  unsigned crc = 0xFFFF;
  for (const unsigned byte : bytes) {
    crc = NibbleTable[(crc ^ byte) & 0x0F] ^ (crc >> 4);
    crc = NibbleTable[(crc ^ (byte >> 4)) & 0x0F] ^ (crc >> 4);
  }
  return static_cast<std::uint16_t>(crc);
}

}  // namespace zelmar::utilities
