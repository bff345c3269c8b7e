#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "Platform/Sockets.h"
#include "Utilities/SocketLibrary/SafeOstream.h"

namespace zelmar::utilities::socket_library {

// What the TCP client and the UDP socket share: a socket that may be closed and made anew, and its diagnostics.
// Network failures are logged and reported by return value. Only SetLog may overlap with other calls.
class SocketEndpoint {
 public:
  SocketEndpoint(const SocketEndpoint&) = delete;
  SocketEndpoint& operator=(const SocketEndpoint&) = delete;

  // While enabled, `target` must stay alive: the destructor writes to it too.
  void SetLog(std::ostream* target, bool enabled) { log_.SetTarget(target, enabled); }

  bool IsOpen() const { return socket_ != nullptr; }
  const std::string& Host() const { return host_; }

  // Closes the socket. The next send makes a new one.
  void Stop();

 protected:
  enum class Arrival { Data, TimedOut, Failed };

  struct StopTexts {
    std::string_view before;
    std::string_view after;
  };

  SocketEndpoint(platform::SocketKind kind, std::string host, std::string port, StopTexts stopTexts);
  ~SocketEndpoint();

  // False if the system's socket library could not be started. Nothing else may then be tried.
  bool HasLibrary() const { return hasLibrary_; }

  // The first IPv4 address, or else the first IPv6 one. `subject` names the lookup in the log if it fails.
  std::optional<platform::SocketAddress> Resolve(const char* host, const std::string& port, bool passive,
                                                 std::string_view subject);

  // A socket that is not yet bound or connected; null on failure. `role` names it in the log.
  std::unique_ptr<platform::Socket> NewSocket(platform::AddressFamily family, std::string_view role);

  // Logs a failure after `complaint`.
  bool Check(const platform::Result<>& result, std::string_view complaint);

  // Waits for data on the open socket, for a real length of time. Stops a socket that has hung up.
  Arrival AwaitData(platform::Duration timeout);

  void StopAfterHangUp();
  void StopAfterReceiveError(const platform::Failure& failure);

  platform::Sockets& system_;
  const std::string host_;
  const std::string port_;
  safe_ostream log_;
  std::unique_ptr<platform::Socket> socket_;

 private:
  Arrival Judge(const platform::Readiness& readiness);

  const platform::SocketKind kind_;
  const StopTexts stopTexts_;
  const bool hasLibrary_;
};

}  // namespace zelmar::utilities::socket_library
