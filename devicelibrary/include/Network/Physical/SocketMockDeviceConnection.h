#pragma once

#include <memory>
#include <string>

#include "Network/Physical/NetworkConnection.h"
#include "Utilities/SocketLibrary/TcpMockClient.h"

namespace zelmar::network::physical {

// One device of a mock server. Its id is the device's GUID as text. The server names no address that its events come
// from, so they are taken from any.
class SocketMockDeviceConnection final : public NetworkConnection {
 public:
  SocketMockDeviceConnection(std::shared_ptr<utilities::socket_library::TcpMockClient> client,
                             utilities::socket_library::DeviceRecord record, std::string eventBindHost);

  const utilities::socket_library::DeviceRecord& GetRecord() const { return record_; }

 private:
  std::shared_ptr<transport::Channel> MakeLinkChannel() const override;

  const std::shared_ptr<utilities::socket_library::TcpMockClient> client_;
  const utilities::socket_library::DeviceRecord record_;
};

}  // namespace zelmar::network::physical
