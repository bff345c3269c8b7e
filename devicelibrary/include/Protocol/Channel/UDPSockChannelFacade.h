#pragma once

#include <memory>

#include "Network/Transport/UDPSocketChannel.h"
#include "Protocol/Channel/Facade.h"

namespace zelmar::protocol::channel {

// A channel of a device on the network: one frame to a datagram, without padding. Its lock is UdpLinkMutex, which
// keeps the monitor's queries out of an exchange.
class UDPSockChannelFacade final : public Facade {
 public:
  explicit UDPSockChannelFacade(const std::shared_ptr<network::transport::UDPSocketChannel>& channel)
      : Facade(channel), channel_(*channel) {}

  bool Write(const PacketPtr& packet) override;
  PacketPtr Read() override;

  void Lock() override { network::transport::UdpLinkMutex().lock(); }
  void Unlock() override { network::transport::UdpLinkMutex().unlock(); }

 private:
  network::transport::UDPSocketChannel& channel_;
};

}  // namespace zelmar::protocol::channel
