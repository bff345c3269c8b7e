#include "Utilities/DataChunker.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace zelmar::utilities {

DataChunker::DataChunker(SharedBytes source, std::size_t total, std::size_t size)
    : source_(std::move(source)), total_(total), size_(size) {
  if (size_ == 0) {
    throw std::invalid_argument("The chunk size is 0.");
  }
  if (!source_ || total_ > source_->size()) {
    throw std::invalid_argument("The buffer is shorter than the length to cut.");
  }
}

DataChunker::DataChunker(const DataChunk& source, std::size_t size)
    : DataChunker(source.data, source.data ? source.data->size() : 0, size) {}

bool DataChunker::Next() {
  const ByteView bytes = ByteView(*source_).subspan(offset_, std::min(size_, total_ - offset_));
  offset_ += bytes.size();
  current_ = {.index = nextIndex_++, .data = Share(ToBytes(bytes)), .last = offset_ == total_};
  return current_.last;
}

}  // namespace zelmar::utilities
