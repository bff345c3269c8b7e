#pragma once

#include <cstddef>

#include "Utilities/Bytes.h"

namespace zelmar::utilities {

struct DataChunk {
  std::size_t index = 0;
  SharedBytes data;  // The chunk's own copy.
  bool last = false;
};

// Cuts a buffer into numbered chunks of one size, the last one shorter. An empty buffer has a count of 0, yet yields
// one empty chunk.
//
//   do {
//     chunker.Next();
//     Send(chunker.Current());
//   } while (!chunker.Current().last);
class DataChunker {
 public:
  // Cuts the first `total` bytes. Throws std::invalid_argument if the source has fewer, or if `size` is 0.
  DataChunker(SharedBytes source, std::size_t total, std::size_t size);

  // Cuts a whole chunk of another chunker.
  DataChunker(const DataChunk& source, std::size_t size);

  // Makes the next chunk current, and returns whether it is the last. Beyond the last, chunks are empty.
  bool Next();

  const DataChunk& Current() const { return current_; }
  std::size_t Count() const { return total_ / size_ + (total_ % size_ != 0 ? 1 : 0); }

 private:
  SharedBytes source_;
  std::size_t total_;
  std::size_t size_;
  std::size_t offset_ = 0;
  std::size_t nextIndex_ = 0;
  DataChunk current_;
};

}  // namespace zelmar::utilities
