#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Network/Transport/Channel.h"
#include "Utilities/SocketLibrary/UDPSocket.h"

namespace zelmar::network::transport {

// A local port on which a device's pushed events arrive. Its name is the port number. One thread uses it at a time.
class UDPEventChannel final : public Channel {
 public:
  // Binds at once: see IsOpen. If it cannot, it says why on standard output.
  UDPEventChannel(const std::string& host, std::uint16_t port);

  std::uint32_t GetMaxWriteSize() const override { return socket_.MaxDatagramSize(); }
  std::uint32_t GetMaxReadSize() const override { return socket_.MaxDatagramSize(); }

  bool IsOpen() const { return socket_.IsOpen(); }

  // Tells the device where to push. Events from any other IP address are dropped from then on.
  bool SetServerAddress(const std::string& host, std::uint16_t port);

  std::optional<utilities::Bytes> ReadEvent(platform::Duration timeout) { return socket_.Receive(timeout); }

 private:
  utilities::socket_library::UDPSocket socket_;
};

}  // namespace zelmar::network::transport
