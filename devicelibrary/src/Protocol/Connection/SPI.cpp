#include "Protocol/Connection/SPI.h"

#include "Protocol/Channel/SPI.h"

namespace zelmar::protocol::connection {

SPI::SPI(const std::shared_ptr<network::physical::SPIConnection>& connection) : Facade(connection) {
  using namespace channel::names;
  if (const auto transport = FirstTransport<network::transport::SPIChannel>()) {
    for (const char* key : {FirmwareLoad, FirmwareVersion, FirmwareFile, Config, UniConnect}) {
      StoreChannel(key, std::make_shared<channel::SPI>(transport));
    }
  }
}

}  // namespace zelmar::protocol::connection
