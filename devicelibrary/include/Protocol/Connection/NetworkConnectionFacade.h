#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "Network/Physical/NetworkConnection.h"
#include "Protocol/Connection/Facade.h"

namespace zelmar::protocol::connection {

// A connection whose device can push events. Their channel is kept under "push-event" and the port number.
class NetworkConnectionFacade : public Facade {
 public:
  std::shared_ptr<channel::Facade> OpenPushEventChannel(std::uint16_t port) override;
  bool ClosePushEventChannel(std::uint16_t port) override;

 protected:
  explicit NetworkConnectionFacade(const std::shared_ptr<network::physical::NetworkConnection>& connection)
      : Facade(connection), network_(*connection) {}

 private:
  network::physical::NetworkConnection& network_;
  std::mutex eventsMutex_;  // Keeps the event channels of the map and of the connection in step.
};

}  // namespace zelmar::protocol::connection
