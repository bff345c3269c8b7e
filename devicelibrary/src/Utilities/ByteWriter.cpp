#include "Utilities/ByteWriter.h"

#include <algorithm>

namespace zelmar::utilities {

ByteWriter& ByteWriter::Append(ByteView bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

ByteWriter& ByteWriter::Zeros(std::size_t count) { return PadTo(bytes_.size() + count); }

ByteWriter& ByteWriter::PadTo(std::size_t size) {
  bytes_.resize(std::max(size, bytes_.size()));
  return *this;
}

ByteWriter& ByteWriter::BigEndian(std::uint64_t value, std::size_t width) {
  for (std::size_t index = width; index > 0; --index) {
    bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * (index - 1))));
  }
  return *this;
}

ByteWriter& ByteWriter::LittleEndian(std::uint64_t value, std::size_t width) {
  for (std::size_t index = 0; index < width; ++index) {
    bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * index)));
  }
  return *this;
}

}  // namespace zelmar::utilities
