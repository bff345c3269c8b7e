#pragma once

#include <memory>
#include <string>

#include "Network/Physical/UDPSocketDeviceConnection.h"
#include "Protocol/Connection/NetworkConnectionFacade.h"

namespace zelmar::protocol::connection {

// A VEXA device on the network. Its one channel is "uniconnect".
class UDPSockConnectionFacade final : public NetworkConnectionFacade {
 public:
  explicit UDPSockConnectionFacade(const std::shared_ptr<network::physical::UDPSocketDeviceConnection>& connection);

  device::ProductType GetProductType() const override;
  device::firmware::BuildType GetFirmwareBuildType() const override;
  std::string GetDeviceName() const override { return record_.name; }

 private:
  const network::physical::DiscoveryRecord& record_;
};

}  // namespace zelmar::protocol::connection
