#include "Protocol/Connection/UDPSockConnectionFacade.h"

#include "Protocol/Channel/UDPSockChannelFacade.h"

namespace zelmar::protocol::connection {

using device::ProductType;
using device::firmware::BuildType;
using network::physical::DiscoveryRecord;

UDPSockConnectionFacade::UDPSockConnectionFacade(
    const std::shared_ptr<network::physical::UDPSocketDeviceConnection>& connection)
    : NetworkConnectionFacade(connection), record_(connection->GetRecord()) {
  if (const auto transport = FirstTransport<network::transport::UDPSocketChannel>()) {
    StoreChannel(channel::names::UniConnect, std::make_shared<channel::UDPSockChannelFacade>(transport));
  }
}

ProductType UDPSockConnectionFacade::GetProductType() const {
  switch (record_.kind) {
    case DiscoveryRecord::Kind::Hub:
      return ProductType::VexaHub;
    case DiscoveryRecord::Kind::AudioBar:
      return ProductType::VexaBar;
    case DiscoveryRecord::Kind::MicPod:
      return ProductType::VexaPod;
  }
  return ProductType::Unknown;
}

BuildType UDPSockConnectionFacade::GetFirmwareBuildType() const {
  return record_.image == DiscoveryRecord::Image::Manufacturing ? BuildType::Manufacturing : BuildType::Release;
}

}  // namespace zelmar::protocol::connection
