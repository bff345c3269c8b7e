#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "Utilities/Bytes.h"

namespace zelmar::utilities {

// Builds bytes field by field:
//
//   Bytes request = ByteWriter().U8(opcode).U16Be(length).Append(payload).Take();
class ByteWriter {
 public:
  ByteWriter& U8(std::uint8_t value) { return BigEndian(value, 1); }
  ByteWriter& I8(std::int8_t value) { return U8(static_cast<std::uint8_t>(value)); }

  ByteWriter& U16Be(std::uint16_t value) { return BigEndian(value, 2); }
  ByteWriter& I16Be(std::int16_t value) { return U16Be(static_cast<std::uint16_t>(value)); }
  ByteWriter& U24Be(std::uint32_t value) { return BigEndian(value, 3); }
  ByteWriter& U32Be(std::uint32_t value) { return BigEndian(value, 4); }
  ByteWriter& I32Be(std::int32_t value) { return U32Be(static_cast<std::uint32_t>(value)); }
  ByteWriter& U64Be(std::uint64_t value) { return BigEndian(value, 8); }
  ByteWriter& I64Be(std::int64_t value) { return U64Be(static_cast<std::uint64_t>(value)); }
  ByteWriter& F32Be(float value) { return U32Be(std::bit_cast<std::uint32_t>(value)); }

  ByteWriter& U16Le(std::uint16_t value) { return LittleEndian(value, 2); }
  ByteWriter& I16Le(std::int16_t value) { return U16Le(static_cast<std::uint16_t>(value)); }
  ByteWriter& U24Le(std::uint32_t value) { return LittleEndian(value, 3); }
  ByteWriter& U32Le(std::uint32_t value) { return LittleEndian(value, 4); }
  ByteWriter& I32Le(std::int32_t value) { return U32Le(static_cast<std::uint32_t>(value)); }
  ByteWriter& U64Le(std::uint64_t value) { return LittleEndian(value, 8); }
  ByteWriter& I64Le(std::int64_t value) { return U64Le(static_cast<std::uint64_t>(value)); }
  ByteWriter& F32Le(float value) { return U32Le(std::bit_cast<std::uint32_t>(value)); }

  ByteWriter& Append(ByteView bytes);
  ByteWriter& Append(std::string_view text) { return Append(AsBytes(text)); }
  ByteWriter& Zeros(std::size_t count);

  // Adds zeros until at least `size` bytes have been written.
  ByteWriter& PadTo(std::size_t size);

  std::size_t Size() const { return bytes_.size(); }

  // What has been written so far. The next write invalidates it.
  ByteView View() const { return bytes_; }

  // Hands over what has been written, and starts afresh.
  Bytes Take() { return std::exchange(bytes_, {}); }

 private:
  ByteWriter& BigEndian(std::uint64_t value, std::size_t width);
  ByteWriter& LittleEndian(std::uint64_t value, std::size_t width);

  Bytes bytes_;
};

}  // namespace zelmar::utilities
