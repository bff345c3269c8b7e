#include <winsock2.h>
#include <ws2tcpip.h>

#include <iphlpapi.h>
#include <mswsock.h>

#include <algorithm>

#include "Platform/BackEnds.h"
#include "Platform/BerkeleySockets.h"

namespace zelmar::platform {

Failure LastSocketFailure(std::string_view call) { return {call, WSAGetLastError()}; }

namespace {

constexpr ULONG AdapterListSize = 15000;

const char* Chars(std::span<const std::uint8_t> bytes) { return reinterpret_cast<const char*>(bytes.data()); }

char* Chars(std::span<std::uint8_t> buffer) { return reinterpret_cast<char*>(buffer.data()); }

int Length(std::span<const std::uint8_t> bytes) { return static_cast<int>(bytes.size()); }

class WindowsSocket final : public BerkeleySocket<SOCKET> {
 public:
  using BerkeleySocket::BerkeleySocket;

  ~WindowsSocket() override {
    shutdown(handle_, SD_BOTH);
    closesocket(handle_);
  }

  Result<> Connect(const SocketAddress& address) override {
    NativeAddress native(address);
    return CheckSocketCall("connect", connect(handle_, native.Get(), native.length));
  }

  Result<Readiness> Poll(Duration timeout) override {
    WSAPOLLFD entry{.fd = handle_, .events = POLLRDNORM | POLLRDBAND, .revents = 0};
    if (WSAPoll(&entry, 1, PollMilliseconds(timeout)) == SOCKET_ERROR) {
      return LastSocketFailure("WSAPoll");
    }
    return ReadinessOf(entry.revents);
  }

  Result<std::size_t> Send(std::span<const std::uint8_t> bytes) override {
    return CheckTransfer("send", send(handle_, Chars(bytes), Length(bytes), 0));
  }

  Result<std::size_t> Receive(std::span<std::uint8_t> buffer) override {
    return CheckTransfer("recv", recv(handle_, Chars(buffer), Length(buffer), 0));
  }

  Result<> SendTo(std::span<const std::uint8_t> bytes, const SocketAddress& address) override {
    NativeAddress native(address);
    return CheckSocketCall("sendto", sendto(handle_, Chars(bytes), Length(bytes), 0, native.Get(), native.length));
  }

  Result<Datagram> ReceiveFrom(std::span<std::uint8_t> buffer) override {
    NativeAddress sender;
    const int size = recvfrom(handle_, Chars(buffer), Length(buffer), 0, sender.Get(), &sender.length);
    if (size != SOCKET_ERROR) {
      return Datagram{.size = static_cast<std::size_t>(size), .tooLong = false, .sender = sender.Portable()};
    }
    if (WSAGetLastError() == WSAEMSGSIZE) {
      return Datagram{.size = buffer.size(), .tooLong = true, .sender = sender.Portable()};
    }
    return LastSocketFailure("recvfrom");
  }

  std::optional<std::uint32_t> MaxDatagramSize() override {
    const Result<int> size = GetOption(SO_MAX_MSG_SIZE);
    return size.Ok() ? std::optional(static_cast<std::uint32_t>(*size)) : std::nullopt;
  }

  void IgnoreRefusedDatagrams() override {
    BOOL report = FALSE;
    DWORD returned = 0;
    WSAIoctl(handle_, SIO_UDP_CONNRESET, &report, sizeof report, nullptr, 0, &returned, nullptr, nullptr);
  }
};

class WindowsSockets final : public BerkeleySockets {
 public:
  Result<> Start() override {
    WSADATA data{};
    const int code = WSAStartup(MAKEWORD(2, 2), &data);
    return code == 0 ? Result<>() : Failure{"WSAStartup", code};
  }

  void Stop() override { WSACleanup(); }

  Result<std::unique_ptr<Socket>> Open(AddressFamily family, SocketKind kind) override {
    const SOCKET handle =
        WSASocketW(ToNative(family), ToNative(kind), 0, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (handle == INVALID_SOCKET) {
      return LastSocketFailure("WSASocketW");
    }
    return std::unique_ptr<Socket>(std::make_unique<WindowsSocket>(handle));
  }

  Result<std::vector<AdapterAddress>> AdapterAddresses() override {
    std::vector<IP_ADAPTER_ADDRESSES> list(AdapterListSize / sizeof(IP_ADAPTER_ADDRESSES) + 1);
    ULONG size = AdapterListSize;
    if (const ULONG code = GetAdaptersAddresses(AF_UNSPEC, 0, nullptr, list.data(), &size); code != NO_ERROR) {
      return Failure{"GetAdaptersAddresses", code};
    }

    std::vector<AdapterAddress> addresses;
    for (const IP_ADAPTER_ADDRESSES* adapter = list.data(); adapter != nullptr; adapter = adapter->Next) {
      const BYTE* physical = adapter->PhysicalAddress;
      const ULONG length = std::min<ULONG>(adapter->PhysicalAddressLength, MAX_ADAPTER_ADDRESS_LENGTH);
      for (const auto* unicast = adapter->FirstUnicastAddress; unicast != nullptr; unicast = unicast->Next) {
        if (const auto address = FromNative(unicast->Address.lpSockaddr)) {
          addresses.push_back({address->ip, {physical, physical + length}});
        }
      }
    }
    return addresses;
  }

  std::string ErrorText(const Failure& failure) override {
    char text[512] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                        static_cast<DWORD>(failure.code), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                                        text, sizeof text, nullptr);
    return {text, length};
  }
};

}  // namespace

void InstallNativeSockets() { InstallBackEnd<Sockets, WindowsSockets>(); }

}  // namespace zelmar::platform
