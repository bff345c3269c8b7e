#pragma once

#include <cstddef>

#include "Utilities/Bytes.h"

namespace zelmar::device::firmware {

// Inflates gzip and zlib streams, whichever the header says.
class Decompressor {
 public:
  explicit Decompressor(std::size_t outputLimit) : outputLimit_(outputLimit) {}

  // A stream that ends early gives what it holds. Throws std::runtime_error for a damaged one, and for one that would
  // need more than the limit.
  utilities::Bytes Decompress(utilities::ByteView input) const;

 private:
  std::size_t outputLimit_;
};

// With a limit that no real package comes near.
utilities::Bytes GzipDecompress(utilities::ByteView input);

}  // namespace zelmar::device::firmware
