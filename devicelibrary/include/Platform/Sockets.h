#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Platform/Clock.h"
#include "Platform/Result.h"

namespace zelmar::platform {

enum class AddressFamily { Ipv4, Ipv6 };
enum class SocketKind { Stream, Datagram };

struct IpAddress {
  AddressFamily family = AddressFamily::Ipv4;
  std::array<std::uint8_t, 16> bytes{};  // In network order. IPv4 uses the first four.

  bool operator==(const IpAddress&) const = default;
};

struct SocketAddress {
  IpAddress ip;
  std::uint16_t port = 0;
  std::uint32_t scopeId = 0;  // IPv6 only.
};

// One unicast address of a network adapter.
struct AdapterAddress {
  IpAddress ip;
  std::vector<std::uint8_t> physicalAddress;
};

// What a poll found. Nothing is set when it timed out.
struct Readiness {
  bool readable = false;
  bool hungUp = false;
  bool invalid = false;
  bool failed = false;
};

struct Datagram {
  std::size_t size = 0;
  bool tooLong = false;  // It did not fit the buffer, and the rest is lost.
  SocketAddress sender;
};

// A blocking socket. Destroying it shuts it down in both directions and closes it.
class Socket {
 public:
  virtual ~Socket() = default;

  // The system's number for the socket, for diagnostics.
  virtual std::uint64_t Value() const = 0;

  virtual Result<> Bind(const SocketAddress& address) = 0;
  virtual Result<> Connect(const SocketAddress& address) = 0;
  virtual Result<SocketAddress> LocalAddress() = 0;

  // Waits for data. `timeout` is a real length: see `TimeoutLength`.
  virtual Result<Readiness> Poll(Duration timeout) = 0;

  // Streams. Both return the number of bytes moved; receiving none means that the peer hung up.
  virtual Result<std::size_t> Send(std::span<const std::uint8_t> bytes) = 0;
  virtual Result<std::size_t> Receive(std::span<std::uint8_t> buffer) = 0;

  // Datagrams.
  virtual Result<> SendTo(std::span<const std::uint8_t> bytes, const SocketAddress& address) = 0;
  virtual Result<Datagram> ReceiveFrom(std::span<std::uint8_t> buffer) = 0;
  virtual Result<> EnableBroadcast() = 0;
  virtual std::optional<std::uint32_t> MaxDatagramSize() = 0;
  virtual Result<int> ReceiveBufferSize() = 0;
  virtual Result<> SetReceiveBufferSize(int size) = 0;

  // From now on a datagram refused by the peer's host is met with silence, and fails no later call.
  virtual void IgnoreRefusedDatagrams() = 0;
};

class Sockets {
 public:
  virtual ~Sockets() = default;

  // The system's socket library runs from the first `Start` until every successful one has had its `Stop`.
  virtual Result<> Start() = 0;
  virtual void Stop() = 0;

  // A null `host` with `passive` stands for every local address.
  virtual Result<std::vector<SocketAddress>> Resolve(const char* host, const char* port, SocketKind kind,
                                                     bool passive) = 0;
  virtual Result<std::unique_ptr<Socket>> Open(AddressFamily family, SocketKind kind) = 0;
  virtual Result<std::vector<AdapterAddress>> AdapterAddresses() = 0;

  virtual std::string AddressText(const IpAddress& address) = 0;

  // The system's message for a failure of this interface; empty when it has none.
  virtual std::string ErrorText(const Failure& failure) = 0;
};

}  // namespace zelmar::platform
