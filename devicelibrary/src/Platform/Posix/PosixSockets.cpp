#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netpacket/packet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "Platform/BackEnds.h"
#include "Platform/BerkeleySockets.h"

namespace zelmar::platform {

Failure LastSocketFailure(std::string_view call) { return {call, errno}; }

namespace {

// Behaves as a Winsock socket does: signals neither interrupt it nor are raised by it.
class PosixSocket final : public BerkeleySocket<int> {
 public:
  using BerkeleySocket::BerkeleySocket;

  ~PosixSocket() override {
    shutdown(handle_, SHUT_RDWR);
    close(handle_);
  }

  Result<> Connect(const SocketAddress& address) override {
    NativeAddress native(address);
    const auto returned = Retry([&] { return connect(handle_, native.Get(), native.length); });
    // An interrupted attempt carries on by itself, and may have succeeded before the next one.
    return returned < 0 && errno == EISCONN ? Result<>() : CheckSocketCall("connect", returned);
  }

  Result<Readiness> Poll(Duration timeout) override {
    const TimePoint end = std::chrono::steady_clock::now() + timeout;
    pollfd entry{.fd = handle_, .events = POLLRDNORM | POLLRDBAND, .revents = 0};
    const auto pollUntilEnd = [&] {
      return poll(&entry, 1, PollMilliseconds(std::chrono::ceil<Duration>(end - std::chrono::steady_clock::now())));
    };
    do {
      if (Retry(pollUntilEnd) < 0) {
        return LastSocketFailure("poll");
      }
    } while (entry.revents == POLLERR && IsIgnored(GetOption(SO_ERROR).ValueOr(0)));
    return ReadinessOf(entry.revents);
  }

  Result<std::size_t> Send(std::span<const std::uint8_t> bytes) override {
    return CheckTransfer("send", Retry([&] { return send(handle_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }));
  }

  Result<std::size_t> Receive(std::span<std::uint8_t> buffer) override {
    return CheckTransfer("recv", Retry([&] { return recv(handle_, buffer.data(), buffer.size(), 0); }));
  }

  Result<> SendTo(std::span<const std::uint8_t> bytes, const SocketAddress& address) override {
    NativeAddress native(address);
    const auto returned =
        Retry([&] { return sendto(handle_, bytes.data(), bytes.size(), MSG_NOSIGNAL, native.Get(), native.length); });
    return CheckSocketCall("sendto", returned);
  }

  Result<Datagram> ReceiveFrom(std::span<std::uint8_t> buffer) override {
    NativeAddress sender;
    const auto returned =
        Retry([&] { return recvfrom(handle_, buffer.data(), buffer.size(), MSG_TRUNC, sender.Get(), &sender.length); });
    if (returned < 0) {
      return LastSocketFailure("recvfrom");
    }
    const auto size = static_cast<std::size_t>(returned);
    return Datagram{
        .size = std::min(size, buffer.size()), .tooLong = size > buffer.size(), .sender = sender.Portable()};
  }

  std::optional<std::uint32_t> MaxDatagramSize() override { return std::nullopt; }

  void IgnoreRefusedDatagrams() override { ignoreRefusals_ = true; }

 private:
  bool IsIgnored(int error) const { return ignoreRefusals_ && error == ECONNREFUSED; }

  template <typename Call>
  std::int64_t Retry(Call call) const {
    std::int64_t returned = 0;
    do {
      returned = call();
    } while (returned < 0 && (errno == EINTR || IsIgnored(errno)));
    return returned;
  }

  bool ignoreRefusals_ = false;
};

std::vector<std::uint8_t> PhysicalAddressOf(std::string_view adapter, const ifaddrs* first) {
  for (const ifaddrs* entry = first; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_addr != nullptr && entry->ifa_addr->sa_family == AF_PACKET && adapter == entry->ifa_name) {
      sockaddr_ll link{};
      std::memcpy(&link, entry->ifa_addr, sizeof link);
      return {link.sll_addr, link.sll_addr + std::min<std::size_t>(link.sll_halen, sizeof link.sll_addr)};
    }
  }
  return {};
}

class PosixSockets final : public BerkeleySockets {
 public:
  Result<> Start() override { return {}; }
  void Stop() override {}

  Result<std::unique_ptr<Socket>> Open(AddressFamily family, SocketKind kind) override {
    const int handle = socket(ToNative(family), ToNative(kind) | SOCK_CLOEXEC, 0);
    if (handle < 0) {
      return LastSocketFailure("socket");
    }
    return std::unique_ptr<Socket>(std::make_unique<PosixSocket>(handle));
  }

  Result<std::vector<AdapterAddress>> AdapterAddresses() override {
    ifaddrs* first = nullptr;
    if (getifaddrs(&first) != 0) {
      return LastSocketFailure("getifaddrs");
    }
    const std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> list(first, freeifaddrs);

    std::vector<AdapterAddress> addresses;
    for (const ifaddrs* entry = first; entry != nullptr; entry = entry->ifa_next) {
      if (const auto address = FromNative(entry->ifa_addr)) {
        addresses.push_back({address->ip, PhysicalAddressOf(entry->ifa_name, first)});
      }
    }
    return addresses;
  }

  std::string ErrorText(const Failure& failure) override {
    const auto code = static_cast<int>(failure.code);
    return failure.call == ResolverCall ? gai_strerror(code) : std::generic_category().message(code);
  }
};

}  // namespace

void InstallNativeSockets() { InstallBackEnd<Sockets, PosixSockets>(); }

}  // namespace zelmar::platform
