#pragma once

#include <memory>

#include "Network/Transport/UDPEventChannel.h"
#include "Protocol/Channel/Facade.h"

namespace zelmar::protocol::channel {

// The events that a device pushes to a local port. One thread reads it.
class UDPEventChannelFacade final : public Facade {
 public:
  explicit UDPEventChannelFacade(const std::shared_ptr<network::transport::UDPEventChannel>& channel)
      : Facade(channel), channel_(*channel) {}

  bool Write(const PacketPtr& /*packet*/) override { return false; }

  // A UCP packet whatever the facade's name, or null when no event comes within a second.
  PacketPtr Read() override;

 private:
  network::transport::UDPEventChannel& channel_;
};

}  // namespace zelmar::protocol::channel
