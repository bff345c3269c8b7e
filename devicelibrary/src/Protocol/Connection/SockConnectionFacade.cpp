#include "Protocol/Connection/SockConnectionFacade.h"

#include <string_view>
#include <utility>

#include "Protocol/Mock/MockProduct.h"
#include "Protocol/Mock/SockChannelFacade.h"
#include "Utilities/Substrings.h"

namespace zelmar::protocol::connection {

using device::ProductType;

SockConnectionFacade::SockConnectionFacade(
    const std::shared_ptr<network::physical::SocketMockDeviceConnection>& connection)
    : NetworkConnectionFacade(connection), record_(connection->GetRecord()) {
  using namespace channel::names;
  if (const auto transport = FirstTransport<network::transport::SocketChannel>()) {
    for (const char* key : {FirmwareLoad, FirmwareVersion, FirmwareFile, Config, UniConnect}) {
      StoreChannel(key, std::make_shared<channel::SockChannelFacade>(transport));
    }
  }
}

ProductType SockConnectionFacade::GetProductType() const {
  static constexpr std::pair<std::string_view, ProductType> VexaNameParts[] = {
      {"VEXA_AudioBar", ProductType::VexaBar}, {"VEXA_MicPod", ProductType::VexaPod}, {"VEXA_", ProductType::VexaHub}};

  for (const auto& [part, type] : VexaNameParts) {
    if (utilities::Contains(record_.typeName, part)) {
      return type;
    }
  }
  return channel::ProductNamed(record_.typeName);
}

device::firmware::BuildType SockConnectionFacade::GetFirmwareBuildType() const {
  return device::firmware::BuildTypeNamed(record_.buildTypeName);
}

}  // namespace zelmar::protocol::connection
