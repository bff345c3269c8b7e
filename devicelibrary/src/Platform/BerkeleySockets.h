#pragma once

// The calls that Winsock and POSIX spell alike. A back end includes its system's socket headers before this file.

#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "Platform/Sockets.h"

namespace zelmar::platform {

// The failure of the socket call that this thread has just made. Each back end defines it.
Failure LastSocketFailure(std::string_view call);

constexpr std::string_view ResolverCall = "getaddrinfo";

inline Result<> CheckSocketCall(std::string_view call, std::int64_t returned) {
  return returned < 0 ? Result<>(LastSocketFailure(call)) : Result<>();
}

inline Result<std::size_t> CheckTransfer(std::string_view call, std::int64_t returned) {
  if (returned < 0) {
    return LastSocketFailure(call);
  }
  return static_cast<std::size_t>(returned);
}

inline int ToNative(AddressFamily family) { return family == AddressFamily::Ipv4 ? AF_INET : AF_INET6; }

inline int ToNative(SocketKind kind) { return kind == SocketKind::Stream ? SOCK_STREAM : SOCK_DGRAM; }

// Nothing for an address that is neither IPv4 nor IPv6.
inline std::optional<SocketAddress> FromNative(const sockaddr* native) {
  SocketAddress address;
  if (native != nullptr && native->sa_family == AF_INET) {
    sockaddr_in v4{};
    std::memcpy(&v4, native, sizeof v4);
    std::memcpy(address.ip.bytes.data(), &v4.sin_addr, sizeof v4.sin_addr);
    address.port = ntohs(v4.sin_port);
    return address;
  }
  if (native != nullptr && native->sa_family == AF_INET6) {
    sockaddr_in6 v6{};
    std::memcpy(&v6, native, sizeof v6);
    address.ip.family = AddressFamily::Ipv6;
    std::memcpy(address.ip.bytes.data(), &v6.sin6_addr, sizeof v6.sin6_addr);
    address.port = ntohs(v6.sin6_port);
    address.scopeId = v6.sin6_scope_id;
    return address;
  }
  return std::nullopt;
}

// An address as the system takes it, or room for one that it gives.
struct NativeAddress {
  NativeAddress() = default;

  explicit NativeAddress(const SocketAddress& address) {
    if (address.ip.family == AddressFamily::Ipv4) {
      sockaddr_in v4{};
      v4.sin_family = AF_INET;
      v4.sin_port = htons(address.port);
      std::memcpy(&v4.sin_addr, address.ip.bytes.data(), sizeof v4.sin_addr);
      std::memcpy(&storage, &v4, sizeof v4);
      length = sizeof v4;
    } else {
      sockaddr_in6 v6{};
      v6.sin6_family = AF_INET6;
      v6.sin6_port = htons(address.port);
      v6.sin6_scope_id = address.scopeId;
      std::memcpy(&v6.sin6_addr, address.ip.bytes.data(), sizeof v6.sin6_addr);
      std::memcpy(&storage, &v6, sizeof v6);
      length = sizeof v6;
    }
  }

  sockaddr* Get() { return reinterpret_cast<sockaddr*>(&storage); }
  SocketAddress Portable() { return FromNative(Get()).value_or(SocketAddress{}); }

  sockaddr_storage storage{};
  socklen_t length = sizeof(sockaddr_storage);
};

inline Readiness ReadinessOf(int events) {
  return {.readable = (events & (POLLRDNORM | POLLRDBAND)) != 0,
          .hungUp = (events & POLLHUP) != 0,
          .invalid = (events & POLLNVAL) != 0,
          .failed = (events & POLLERR) != 0};
}

inline int PollMilliseconds(Duration timeout) {
  const auto count = std::chrono::ceil<std::chrono::milliseconds>(timeout).count();
  return count > 0 ? static_cast<int>(count) : 0;
}

template <typename Handle>
class BerkeleySocket : public Socket {
 public:
  explicit BerkeleySocket(Handle handle) : handle_(handle) {}
  BerkeleySocket(const BerkeleySocket&) = delete;
  BerkeleySocket& operator=(const BerkeleySocket&) = delete;

  std::uint64_t Value() const override { return static_cast<std::uint64_t>(handle_); }

  Result<> Bind(const SocketAddress& address) override {
    NativeAddress native(address);
    return CheckSocketCall("bind", bind(handle_, native.Get(), native.length));
  }

  Result<SocketAddress> LocalAddress() override {
    NativeAddress native;
    if (getsockname(handle_, native.Get(), &native.length) != 0) {
      return LastSocketFailure("getsockname");
    }
    return native.Portable();
  }

  Result<> EnableBroadcast() override { return SetOption(SO_BROADCAST, 1); }
  Result<int> ReceiveBufferSize() override { return GetOption(SO_RCVBUF); }
  Result<> SetReceiveBufferSize(int size) override { return SetOption(SO_RCVBUF, size); }

 protected:
  Result<int> GetOption(int option) {
    int value = 0;
    socklen_t length = sizeof value;
    if (getsockopt(handle_, SOL_SOCKET, option, reinterpret_cast<char*>(&value), &length) != 0) {
      return LastSocketFailure("getsockopt");
    }
    return value;
  }

  Result<> SetOption(int option, int value) {
    return CheckSocketCall(
        "setsockopt", setsockopt(handle_, SOL_SOCKET, option, reinterpret_cast<const char*>(&value), sizeof value));
  }

  const Handle handle_;
};

class BerkeleySockets : public Sockets {
 public:
  Result<std::vector<SocketAddress>> Resolve(const char* host, const char* port, SocketKind kind,
                                             bool passive) override {
    addrinfo hints{};
    hints.ai_flags = passive ? AI_PASSIVE : 0;
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = ToNative(kind);
    addrinfo* first = nullptr;
    if (const int code = getaddrinfo(host, port, &hints, &first); code != 0) {
      return Failure{ResolverCall, code};
    }
    const std::unique_ptr<addrinfo, void (*)(addrinfo*)> list(first, freeaddrinfo);

    std::vector<SocketAddress> addresses;
    for (const addrinfo* entry = first; entry != nullptr; entry = entry->ai_next) {
      if (const auto address = FromNative(entry->ai_addr)) {
        addresses.push_back(*address);
      }
    }
    return addresses;
  }

  std::string AddressText(const IpAddress& address) override {
    char text[INET6_ADDRSTRLEN] = {};
    inet_ntop(ToNative(address.family), address.bytes.data(), text, sizeof text);
    return text;
  }
};

}  // namespace zelmar::platform
