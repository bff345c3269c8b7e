#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "Utilities/Bytes.h"

namespace zelmar::utilities {

// Reads fields from bytes that it does not own. A read past the end gives 0 (or no bytes), uses up the input and clears
// Ok() for good, so a whole record can be read first and checked once.
class ByteReader {
 public:
  explicit ByteReader(ByteView bytes) : rest_(bytes) {}

  std::uint8_t U8() { return BigEndian<std::uint8_t>(); }
  std::int8_t I8() { return BigEndian<std::int8_t>(); }

  std::uint16_t U16Be() { return BigEndian<std::uint16_t>(); }
  std::int16_t I16Be() { return BigEndian<std::int16_t>(); }
  std::uint32_t U24Be() { return BigEndian<std::uint32_t>(3); }
  std::uint32_t U32Be() { return BigEndian<std::uint32_t>(); }
  std::int32_t I32Be() { return BigEndian<std::int32_t>(); }
  std::uint64_t U64Be() { return BigEndian<std::uint64_t>(); }
  std::int64_t I64Be() { return BigEndian<std::int64_t>(); }
  float F32Be() { return std::bit_cast<float>(U32Be()); }

  std::uint16_t U16Le() { return LittleEndian<std::uint16_t>(); }
  std::int16_t I16Le() { return LittleEndian<std::int16_t>(); }
  std::uint32_t U24Le() { return LittleEndian<std::uint32_t>(3); }
  std::uint32_t U32Le() { return LittleEndian<std::uint32_t>(); }
  std::int32_t I32Le() { return LittleEndian<std::int32_t>(); }
  std::uint64_t U64Le() { return LittleEndian<std::uint64_t>(); }
  std::int64_t I64Le() { return LittleEndian<std::int64_t>(); }
  float F32Le() { return std::bit_cast<float>(U32Le()); }

  // The next `count` bytes, or none if fewer remain.
  ByteView Take(std::size_t count) {
    if (count > rest_.size()) {
      ok_ = false;
      rest_ = {};
      return {};
    }
    const ByteView taken = rest_.first(count);
    rest_ = rest_.subspan(count);
    return taken;
  }

  // Takes everything that remains.
  ByteView Rest() { return Take(Remaining()); }

  ByteReader& Skip(std::size_t count) {
    Take(count);
    return *this;
  }

  // Everything that remains, without taking it.
  ByteView Peek() const { return rest_; }

  std::size_t Remaining() const { return rest_.size(); }
  bool Ok() const { return ok_; }

 private:
  template <typename T>
  T BigEndian(std::size_t width = sizeof(T)) {
    std::uint64_t value = 0;
    for (const std::uint8_t byte : Take(width)) {
      value = value << 8 | byte;
    }
    return static_cast<T>(value);
  }

  template <typename T>
  T LittleEndian(std::size_t width = sizeof(T)) {
    std::uint64_t value = 0;
    unsigned shift = 0;
    for (const std::uint8_t byte : Take(width)) {
      value |= std::uint64_t{byte} << shift;
      shift += 8;
    }
    return static_cast<T>(value);
  }

  ByteView rest_;
  bool ok_ = true;
};

}  // namespace zelmar::utilities
