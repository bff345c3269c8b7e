#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Network/Physical/ConnectionMonitor.h"
#include "Utilities/SocketLibrary/TcpMockClient.h"
#include "Utilities/SocketLibrary/UDPSocket.h"

namespace zelmar::network::physical {

struct MockSessionConfig {
  std::string address;
  std::string port;
  std::string session;  // The token, a GUID in braces.
};

// Holds the session with a mock device server, and lists the server's devices every 2 s. When a listing fails, all of
// them leave until the next one that succeeds.
class SocketConnectionMonitor final : public ConnectionMonitor {
 public:
  // `eventBindHost` is the local address on which the devices' pushed events are received.
  explicit SocketConnectionMonitor(std::vector<UsbProductId> managedProducts,
                                   std::string eventBindHost = utilities::socket_library::AnyHost);
  ~SocketConnectionMonitor() override;

  // Opens a session, which replaces any earlier one. `log` is written to during the call only.
  bool Connect(const MockSessionConfig& config, std::ostream& log);

  // False also once the server has refused the session, which it does after it restarted, and while the session is
  // in a state that the server refuses and the client cannot leave.
  bool IsConnected() const;

  // Rescans on the calling thread.
  void OnConnectionsChanged() override { Rescan(); }

 private:
  void Run() override { RescanPeriodically(); }
  ConnectionList Scan() override;

  const std::string eventBindHost_;
  std::shared_ptr<utilities::socket_library::TcpMockClient> client_;  // Guarded by MockServerMutex.
};

}  // namespace zelmar::network::physical
