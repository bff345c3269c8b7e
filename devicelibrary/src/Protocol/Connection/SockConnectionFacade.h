#pragma once

#include <memory>

#include "Network/Physical/SocketMockDeviceConnection.h"
#include "Protocol/Connection/NetworkConnectionFacade.h"

namespace zelmar::protocol::connection {

// A device of a mock server. What is known of it comes from the server's record.
class SockConnectionFacade final : public NetworkConnectionFacade {
 public:
  explicit SockConnectionFacade(const std::shared_ptr<network::physical::SocketMockDeviceConnection>& connection);

  device::ProductType GetProductType() const override;
  device::firmware::BuildType GetFirmwareBuildType() const override;
  bool IsUsbConnected() const override { return record_.usbConnected; }

 private:
  const utilities::socket_library::DeviceRecord& record_;
};

}  // namespace zelmar::protocol::connection
