#include "Protocol/Connection/Facade.h"
#include "Protocol/Connection/File.h"
#include "Protocol/Connection/SPI.h"
#include "Protocol/Connection/SockConnectionFacade.h"
#include "Protocol/Connection/UDPSockConnectionFacade.h"
#include "Protocol/Connection/Usb.h"

namespace zelmar::protocol::connection {
namespace {

using network::physical::Connection;
using network::physical::ConnectionType;

// A facade of class `Kind`, if the connection is of the class that it is built on.
template <typename Kind, typename Physical>
std::shared_ptr<Facade> Make(const std::shared_ptr<Connection>& connection) {
  const auto physical = std::dynamic_pointer_cast<Physical>(connection);
  return physical ? std::make_shared<Kind>(physical) : nullptr;
}

}  // namespace

std::shared_ptr<Facade> MakeFacade(const std::shared_ptr<Connection>& connection) {
  switch (connection->GetType()) {
    case ConnectionType::Usb:
      return Make<Usb, network::physical::UsbConnection>(connection);
    case ConnectionType::Spi:
      return Make<SPI, network::physical::SPIConnection>(connection);
    case ConnectionType::File:
      return Make<File, network::physical::FileConnection>(connection);
    case ConnectionType::Socket:
      return Make<SockConnectionFacade, network::physical::SocketMockDeviceConnection>(connection);
    case ConnectionType::UdpSocket:
      return Make<UDPSockConnectionFacade, network::physical::UDPSocketDeviceConnection>(connection);
  }
  return nullptr;
}

}  // namespace zelmar::protocol::connection
