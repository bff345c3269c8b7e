#pragma once

#include <cstddef>

#include "Utilities/ByteWriter.h"

namespace zelmar::test {

// The bytes, then zeros up to a size: by default that of a HID report.
inline utilities::Bytes Padded(const utilities::Bytes& start, std::size_t size = 64) {
  return utilities::ByteWriter().Append(start).PadTo(size).Take();
}

}  // namespace zelmar::test
