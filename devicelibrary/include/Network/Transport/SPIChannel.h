#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "Network/Transport/Channel.h"
#include "Utilities/Bytes.h"

namespace zelmar::network::transport {

// A device on an SPI bus. No supported platform has such a bus, so every transfer fails.
class SPIChannel final : public Channel {
 public:
  static constexpr std::uint32_t ReportSize = 64;

  explicit SPIChannel(std::wstring name) : Channel(ChannelType::Spi, std::move(name)) {}

  std::uint32_t GetMaxWriteSize() const override { return ReportSize; }
  std::uint32_t GetMaxReadSize() const override { return ReportSize; }

  bool Write(utilities::ByteView /*report*/) { return false; }
  utilities::Bytes Read() { return {}; }
};

}  // namespace zelmar::network::transport
