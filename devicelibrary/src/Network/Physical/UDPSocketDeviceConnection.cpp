/*
 * Builds a connection to a network device over a shared UDP socket, from which it makes the link
 * channel and takes the host for the event channel's server address.
 */
#include "Network/Physical/UDPSocketDeviceConnection.h"

#include <utility>

#include "Network/Transport/UDPSocketChannel.h"

namespace zelmar::network::physical {

// The base is initialised before the members, so record.name is read before record is moved into
// record_.
UDPSocketDeviceConnection::UDPSocketDeviceConnection(std::shared_ptr<utilities::socket_library::UDPSocket> socket,
                                                     DiscoveryRecord record, std::string eventBindHost)
    : NetworkConnection(ConnectionType::UdpSocket, record.name, std::move(eventBindHost)),
      socket_(std::move(socket)),
      record_(std::move(record)) {
  RefreshChannels();
}

std::shared_ptr<transport::Channel> UDPSocketDeviceConnection::MakeLinkChannel() const {
  return std::make_shared<transport::UDPSocketChannel>(socket_, record_.name);
}

bool UDPSocketDeviceConnection::RequestEvents(transport::UDPEventChannel& channel, std::uint16_t port) const {
  return channel.SetServerAddress(socket_->Host(), port);
}

}  // namespace zelmar::network::physical
