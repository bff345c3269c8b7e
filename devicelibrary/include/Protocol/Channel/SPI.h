#pragma once

#include <memory>

#include "Network/Transport/SPIChannel.h"
#include "Protocol/Channel/Facade.h"

namespace zelmar::protocol::channel {

// A channel of a device on an SPI bus. All such facades share one lock.
class SPI final : public Facade {
 public:
  explicit SPI(const std::shared_ptr<network::transport::SPIChannel>& channel) : Facade(channel), channel_(*channel) {}

  bool Write(const PacketPtr& packet) override;
  PacketPtr Read() override;
  bool RequestRead() override { return channel_.Write({}); }

  void Lock() override;
  void Unlock() override;

 private:
  network::transport::SPIChannel& channel_;
};

}  // namespace zelmar::protocol::channel
