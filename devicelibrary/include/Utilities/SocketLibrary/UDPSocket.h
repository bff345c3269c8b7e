#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "Utilities/Bytes.h"
#include "Utilities/SocketLibrary/SocketEndpoint.h"

namespace zelmar::utilities::socket_library {

// The host text that binds a server to every local address.
inline constexpr char AnyHost[] = "ANY";

// A client is connected to the device at host and port. A server is bound to them, and takes what devices push.
class UDPSocket final : public SocketEndpoint {
 public:
  enum class Role { Client, Server };

  // Which try of a request this is.
  enum class Try { First, Again };

  // Makes the socket at once: see IsOpen. If that fails and `failureLog` is given, the reasons are written to it,
  // whether or not the socket logs.
  UDPSocket(Role role, std::string host, std::string port, bool broadcast = false, std::ostream* failureLog = nullptr);

  // The system's limit, or 1472 where it gives none. Any thread may ask.
  std::uint32_t MaxDatagramSize() const { return maxDatagramSize_; }

  // Longer datagrams are dropped. The default is 1460.
  void SetReceiveSize(std::size_t size) { buffer_.resize(size); }

  // Sends one datagram to the address that the socket was made for.
  bool Send(ByteView datagram);

  // The next datagram, passing over empty, oversize and foreign ones. A closed socket waits out the time-out, so that
  // a reader cannot spin on it.
  std::optional<Bytes> Receive(platform::Duration timeout);

  // Sends, and waits 300 ms for a reply. A first try drops the datagrams that came before it, which answer older
  // requests. A later try takes them: a reply to an earlier try of the same request may be among them.
  std::optional<Bytes> Request(ByteView datagram, Try attempt = Try::First);

  // Throws away the datagrams that have come and not been received.
  void DropWaiting();

  // Greets a device with an empty datagram, from which it learns where to push. From then on, datagrams from any
  // other IP address are foreign.
  bool SetServerAddress(const std::string& host, const std::string& port);

  // Whether a UCP device answers. Takes about 1.8 s when nothing does.
  bool ProbeUcpAck();

 private:
  bool EnsureOpen();
  std::unique_ptr<platform::Socket> Create();
  bool Connect(platform::Socket& socket);
  void Tune(platform::Socket& socket);
  void LogAdapterMac(platform::Socket& socket);

  std::optional<Bytes> TakeDatagram();

  // Why the attempt failed; empty if it succeeded.
  std::string_view ProbeOnce();

  const Role role_;
  const bool broadcast_;
  platform::SocketAddress address_;
  std::optional<platform::IpAddress> server_;
  std::atomic<std::uint32_t> maxDatagramSize_;
  Bytes buffer_;
};

}  // namespace zelmar::utilities::socket_library
