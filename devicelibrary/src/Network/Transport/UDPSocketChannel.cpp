#include "Network/Transport/UDPSocketChannel.h"

#include <utility>

#include "Platform/Immortal.h"
#include "Utilities/Text.h"

namespace zelmar::network::transport {

std::mutex& UdpLinkMutex() {
  static platform::Immortal<std::mutex> mutex;
  return *mutex;
}

UDPSocketChannel::UDPSocketChannel(std::shared_ptr<utilities::socket_library::UDPSocket> socket,
                                   const std::string& deviceName)
    : Channel(ChannelType::UdpSocket, utilities::Utf8ToWide(deviceName)), socket_(std::move(socket)) {}

}  // namespace zelmar::network::transport
