#pragma once

#include <cstdint>

#include "Network/Transport/Channel.h"

namespace zelmar::test {

// A transport channel that has only a kind and a size.
class FakeTransport : public network::transport::Channel {
 public:
  explicit FakeTransport(network::transport::ChannelType type = network::transport::ChannelType::Hid,
                         std::uint32_t maxTransferSize = 64)
      : Channel(type, L"fake"), maxTransferSize_(maxTransferSize) {}

  std::uint32_t GetMaxWriteSize() const override { return maxTransferSize_; }
  std::uint32_t GetMaxReadSize() const override { return maxTransferSize_; }

 private:
  const std::uint32_t maxTransferSize_;
};

}  // namespace zelmar::test
