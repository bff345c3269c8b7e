#include "Network/Transport/UDPEventChannel.h"

#include "Utilities/Console.h"

namespace zelmar::network::transport {

using utilities::socket_library::UDPSocket;

UDPEventChannel::UDPEventChannel(const std::string& host, std::uint16_t port)
    : Channel(ChannelType::UdpEvent, std::to_wstring(port)),
      socket_(UDPSocket::Role::Server, host, std::to_string(port), /*broadcast=*/true,
              &utilities::StandardOutputStream()) {
  socket_.SetReceiveSize(socket_.MaxDatagramSize());
}

bool UDPEventChannel::SetServerAddress(const std::string& host, std::uint16_t port) {
  return socket_.SetServerAddress(host, std::to_string(port));
}

}  // namespace zelmar::network::transport
