#include "Device/Firmware/Decompressor.h"

#include <stdexcept>

#define ZLIB_CONST
#include <zlib.h>

#include "Utilities/ScopeExit.h"

namespace zelmar::device::firmware {

utilities::Bytes Decompressor::Decompress(utilities::ByteView input) const {
  constexpr int DetectHeader = 32;

  z_stream stream{};
  if (inflateInit2(&stream, MAX_WBITS + DetectHeader) != Z_OK) {
    throw std::runtime_error("inflate init failed");
  }
  const utilities::ScopeExit end([&stream] { inflateEnd(&stream); });
  if (input.size() > outputLimit_ / 2) {
    throw std::runtime_error("size may use more memory than intended when decompressing");
  }
  stream.next_in = input.data();
  stream.avail_in = static_cast<uInt>(input.size());

  const std::size_t growth = 2 * input.size();
  utilities::Bytes output;
  while (growth != 0 && stream.avail_out == 0) {
    const std::size_t produced = output.size();
    if (produced + growth > outputLimit_) {
      throw std::runtime_error("size of output string will use more memory then intended when decompressing");
    }
    output.resize(produced + growth);
    stream.next_out = &output[produced];
    stream.avail_out = static_cast<uInt>(growth);
    const int result = inflate(&stream, Z_FINISH);
    if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
      throw std::runtime_error(stream.msg != nullptr ? stream.msg : "");
    }
  }
  output.resize(output.size() - stream.avail_out);
  return output;
}

utilities::Bytes GzipDecompress(utilities::ByteView input) {
  constexpr std::size_t OutputLimit = 1'000'000'000;
  return Decompressor(OutputLimit).Decompress(input);
}

}  // namespace zelmar::device::firmware
