#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Network/Physical/NetworkConnection.h"
#include "Utilities/SocketLibrary/UDPSocket.h"

namespace zelmar::network::physical {

// What a device on the network says of itself.
struct DiscoveryRecord {
  enum class Kind : std::uint8_t { Hub = 1, AudioBar = 2, MicPod = 3 };
  enum class Image : std::uint8_t { Application = 1, Manufacturing = 2, Recovery = 3 };

  Kind kind = Kind::Hub;
  Image image = Image::Application;
  std::string name;  // At most 31 characters of printable ASCII.
};

// The device at the other end of a UDP link. Its id is its name.
class UDPSocketDeviceConnection final : public NetworkConnection {
 public:
  UDPSocketDeviceConnection(std::shared_ptr<utilities::socket_library::UDPSocket> socket, DiscoveryRecord record,
                            std::string eventBindHost);

  const DiscoveryRecord& GetRecord() const { return record_; }

 private:
  std::shared_ptr<transport::Channel> MakeLinkChannel() const override;
  bool RequestEvents(transport::UDPEventChannel& channel, std::uint16_t port) const override;

  const std::shared_ptr<utilities::socket_library::UDPSocket> socket_;
  const DiscoveryRecord record_;
};

}  // namespace zelmar::network::physical
