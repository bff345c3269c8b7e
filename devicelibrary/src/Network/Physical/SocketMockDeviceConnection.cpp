#include "Network/Physical/SocketMockDeviceConnection.h"

#include <utility>

#include "Network/Transport/SocketChannel.h"

namespace zelmar::network::physical {

SocketMockDeviceConnection::SocketMockDeviceConnection(std::shared_ptr<utilities::socket_library::TcpMockClient> client,
                                                       utilities::socket_library::DeviceRecord record,
                                                       std::string eventBindHost)
    : NetworkConnection(ConnectionType::Socket, utilities::GuidToString(record.id), std::move(eventBindHost)),
      client_(std::move(client)),
      record_(std::move(record)) {
  RefreshChannels();
}

std::shared_ptr<transport::Channel> SocketMockDeviceConnection::MakeLinkChannel() const {
  return std::make_shared<transport::SocketChannel>(client_, record_.id);
}

}  // namespace zelmar::network::physical
