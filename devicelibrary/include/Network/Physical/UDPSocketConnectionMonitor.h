#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Network/Physical/ConnectionMonitor.h"
#include "Utilities/SocketLibrary/UDPSocket.h"

namespace zelmar::network::physical {

struct UdpEndpoint {
  std::string host;
  std::string port;
};

// Holds the UDP link to one device address, and asks for the device's identity every 2 s. The device is there for as
// long as it answers.
class UDPSocketConnectionMonitor final : public ConnectionMonitor {
 public:
  // `eventBindHost` is the local address on which the device's pushed events are received.
  explicit UDPSocketConnectionMonitor(std::vector<UsbProductId> managedProducts,
                                      std::string eventBindHost = utilities::socket_library::AnyHost);
  ~UDPSocketConnectionMonitor() override;

  // Takes the endpoint as the link if a device answers there. `log` is written to during the call only.
  bool Connect(const UdpEndpoint& endpoint, std::ostream& log);

  // Whether there is a link, and its device answers.
  bool Probe();

  // Drops the link and reports its device gone. The socket closes, and says so on `log`, only when the last connection
  // or channel lets go of it: `log` must outlive them.
  void Disconnect(std::ostream& log);

  // Rescans on the calling thread.
  void OnConnectionsChanged() override { Rescan(); }

 private:
  void Run() override { RescanPeriodically(); }
  ConnectionList Scan() override;

  const std::string eventBindHost_;
  std::shared_ptr<utilities::socket_library::UDPSocket> socket_;  // Guarded by UdpLinkMutex.
};

}  // namespace zelmar::network::physical
