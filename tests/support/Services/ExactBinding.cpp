#include "support/Services/ExactBinding.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>

#include <utility>

#include "Platform/Immortal.h"
#include "Platform/Sockets.h"

namespace zelmar::test {
namespace {

using namespace platform;
using Buffer = std::span<std::uint8_t>;
using View = std::span<const std::uint8_t>;

// Becomes an IPv6 socket when it is bound to an IPv4 address, and goes on speaking IPv4 to its user.
class MappingSocket final : public Socket {
 public:
  MappingSocket(Sockets& system, std::unique_ptr<Socket> inner) : system_(system), inner_(std::move(inner)) {}

  Result<> Bind(const SocketAddress& address) override {
    if (address.ip.family == AddressFamily::Ipv4 && address.ip.bytes[0] == 127) {
      inner_ = std::move(*system_.Open(AddressFamily::Ipv6, SocketKind::Datagram));
      const DWORD off = 0;
      setsockopt(inner_->Value(), IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&off), sizeof off);
      mapped_ = true;
    }
    return inner_->Bind(Inward(address));
  }

  Result<SocketAddress> LocalAddress() override {
    const auto address = inner_->LocalAddress();
    return address.Ok() ? Outward(*address) : address;
  }

  Result<> SendTo(View bytes, const SocketAddress& address) override { return inner_->SendTo(bytes, Inward(address)); }

  Result<Datagram> ReceiveFrom(Buffer buffer) override {
    auto datagram = inner_->ReceiveFrom(buffer);
    if (datagram.Ok()) {
      datagram->sender = Outward(datagram->sender);
    }
    return datagram;
  }

  std::uint64_t Value() const override { return inner_->Value(); }
  Result<> Connect(const SocketAddress& address) override { return inner_->Connect(address); }
  Result<Readiness> Poll(Duration timeout) override { return inner_->Poll(timeout); }
  Result<std::size_t> Send(View bytes) override { return inner_->Send(bytes); }
  Result<std::size_t> Receive(Buffer buffer) override { return inner_->Receive(buffer); }
  Result<> EnableBroadcast() override { return inner_->EnableBroadcast(); }
  std::optional<std::uint32_t> MaxDatagramSize() override { return inner_->MaxDatagramSize(); }
  Result<int> ReceiveBufferSize() override { return inner_->ReceiveBufferSize(); }
  Result<> SetReceiveBufferSize(int size) override { return inner_->SetReceiveBufferSize(size); }
  void IgnoreRefusedDatagrams() override { inner_->IgnoreRefusedDatagrams(); }

 private:
  SocketAddress Inward(SocketAddress address) const {
    if (mapped_) {
      const auto v4 = address.ip.bytes;
      address.ip = {AddressFamily::Ipv6, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, v4[0], v4[1], v4[2], v4[3]}};
    }
    return address;
  }

  SocketAddress Outward(SocketAddress address) const {
    if (mapped_) {
      const auto v6 = address.ip.bytes;
      address.ip = {AddressFamily::Ipv4, {v6[12], v6[13], v6[14], v6[15]}};
    }
    return address;
  }

  Sockets& system_;
  std::unique_ptr<Socket> inner_;
  bool mapped_ = false;
};

class MappingSockets final : public Sockets {
 public:
  Result<std::unique_ptr<Socket>> Open(AddressFamily family, SocketKind kind) override {
    auto socket = system_.Open(family, kind);
    if (socket.Ok() && kind == SocketKind::Datagram) {
      *socket = std::make_unique<MappingSocket>(system_, std::move(*socket));
    }
    return socket;
  }

  Result<> Start() override { return system_.Start(); }
  void Stop() override { system_.Stop(); }
  Result<std::vector<SocketAddress>> Resolve(const char* host, const char* port, SocketKind kind,
                                             bool passive) override {
    return system_.Resolve(host, port, kind, passive);
  }
  Result<std::vector<AdapterAddress>> AdapterAddresses() override { return system_.AdapterAddresses(); }
  std::string AddressText(const IpAddress& address) override { return system_.AddressText(address); }
  std::string ErrorText(const Failure& failure) override { return system_.ErrorText(failure); }

 private:
  Sockets& system_ = Service<Sockets>::Get();
};

}  // namespace

void InstallExactBinding() {
  static Immortal<MappingSockets> sockets;
  Service<Sockets>::Install(*sockets);
}

}  // namespace zelmar::test
#else
void zelmar::test::InstallExactBinding() {}
#endif
