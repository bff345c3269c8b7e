#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Network/Transport/Channel.h"
#include "Utilities/SocketLibrary/UDPSocket.h"

namespace zelmar::network::transport {

// Guards the socket of every UDP link in the process, which its monitor and its channels share. Not recursive.
std::mutex& UdpLinkMutex();

// Carries UCP frames to and from a device on the network. The caller holds UdpLinkMutex.
class UDPSocketChannel final : public Channel {
 public:
  UDPSocketChannel(std::shared_ptr<utilities::socket_library::UDPSocket> socket, const std::string& deviceName);

  std::uint32_t GetMaxWriteSize() const override { return socket_->MaxDatagramSize(); }
  std::uint32_t GetMaxReadSize() const override { return socket_->MaxDatagramSize(); }

  bool Write(utilities::ByteView datagram) { return socket_->Send(datagram); }
  void DropWaiting() { socket_->DropWaiting(); }
  std::optional<utilities::Bytes> Read(platform::Duration timeout) { return socket_->Receive(timeout); }

  // Both in one step, with the socket's own time-out.
  std::optional<utilities::Bytes> Request(utilities::ByteView datagram) { return socket_->Request(datagram); }

 private:
  const std::shared_ptr<utilities::socket_library::UDPSocket> socket_;
};

}  // namespace zelmar::network::transport
