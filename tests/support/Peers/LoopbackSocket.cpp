#include "support/Peers/LoopbackSocket.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace zelmar::test {
namespace {

constexpr int PollMilliseconds = 20;
constexpr int MaxReceiveSize = 65536;

template <typename Value>
void SetOption(std::intptr_t handle, int level, int option, const Value& value) {
  setsockopt(handle, level, option, reinterpret_cast<const char*>(&value), sizeof value);
}

#ifdef _WIN32
// Addresses take their IPv6 form, for the reason that ExactBinding.h gives.
using NativeAddress = sockaddr_in6;
constexpr int SendFlags = 0;

NativeAddress ToNative(const LoopbackAddress& address) {
  NativeAddress native{};
  native.sin6_family = AF_INET6;
  native.sin6_port = htons(address.port);
  inet_pton(AF_INET6, ("::ffff:" + address.host).c_str(), &native.sin6_addr);
  return native;
}

LoopbackAddress FromNative(const NativeAddress& native) {
  char host[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &native.sin6_addr.s6_addr[12], host, sizeof host);
  return {host, ntohs(native.sin6_port)};
}

std::intptr_t OpenSocket(int type) {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  const auto handle = static_cast<std::intptr_t>(socket(AF_INET6, type, 0));
  SetOption(handle, IPPROTO_IPV6, IPV6_V6ONLY, 0);
  return handle;
}

int PollOne(pollfd& entry) { return WSAPoll(&entry, 1, PollMilliseconds); }

void CloseSocket(std::intptr_t handle) { closesocket(handle); }
#else
using NativeAddress = sockaddr_in;
constexpr int SendFlags = MSG_NOSIGNAL;

NativeAddress ToNative(const LoopbackAddress& address) {
  NativeAddress native{};
  native.sin_family = AF_INET;
  native.sin_port = htons(address.port);
  inet_pton(AF_INET, address.host.c_str(), &native.sin_addr);
  return native;
}

LoopbackAddress FromNative(const NativeAddress& native) {
  char host[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &native.sin_addr, host, sizeof host);
  return {host, ntohs(native.sin_port)};
}

std::intptr_t OpenSocket(int type) { return socket(AF_INET, type | SOCK_CLOEXEC, 0); }

int PollOne(pollfd& entry) { return poll(&entry, 1, PollMilliseconds); }

void CloseSocket(std::intptr_t handle) { close(handle); }
#endif

sockaddr* Generic(NativeAddress& address) { return reinterpret_cast<sockaddr*>(&address); }

}  // namespace

std::unique_ptr<LoopbackSocket> LoopbackSocket::Bind(int type, const LoopbackAddress& address) {
  std::unique_ptr<LoopbackSocket> result(new LoopbackSocket(OpenSocket(type)));
  NativeAddress native = ToNative(address);
  return bind(result->handle_, Generic(native), sizeof native) == 0 ? std::move(result) : nullptr;
}

std::unique_ptr<LoopbackSocket> LoopbackSocket::BindUdp(const LoopbackAddress& address) {
  return Bind(SOCK_DGRAM, address);
}

std::unique_ptr<LoopbackSocket> LoopbackSocket::ListenTcp(const LoopbackAddress& address) {
  auto result = Bind(SOCK_STREAM, address);
  return result && listen(result->handle_, SOMAXCONN) == 0 ? std::move(result) : nullptr;
}

std::unique_ptr<LoopbackSocket> LoopbackSocket::HoldTcp(const LoopbackAddress& address) {
  return Bind(SOCK_STREAM, address);
}

LoopbackSocket::~LoopbackSocket() { CloseSocket(handle_); }

LoopbackAddress LoopbackSocket::Address() const {
  NativeAddress native{};
  socklen_t length = sizeof native;
  getsockname(handle_, Generic(native), &length);
  return FromNative(native);
}

bool LoopbackSocket::IsReadable() const {
  pollfd entry{};
  entry.fd = handle_;
  entry.events = POLLIN;
  return PollOne(entry) > 0;
}

std::unique_ptr<LoopbackSocket> LoopbackSocket::Accept() {
  const auto accepted = IsReadable() ? static_cast<std::intptr_t>(accept(handle_, nullptr, nullptr)) : -1;
  if (accepted < 0) {
    return nullptr;
  }
  SetOption(accepted, IPPROTO_TCP, TCP_NODELAY, 1);
  return std::unique_ptr<LoopbackSocket>(new LoopbackSocket(accepted));
}

std::optional<LoopbackSocket::Received> LoopbackSocket::Receive() {
  if (!IsReadable()) {
    return std::nullopt;
  }
  char buffer[MaxReceiveSize];
  NativeAddress sender{};
  socklen_t length = sizeof sender;
  const auto size = recvfrom(handle_, buffer, MaxReceiveSize, 0, Generic(sender), &length);
  return Received{{buffer, buffer + (size > 0 ? size : 0)}, FromNative(sender)};
}

void LoopbackSocket::Send(utilities::ByteView bytes) {
  send(handle_, utilities::AsText(bytes).data(), bytes.size(), SendFlags);
}

void LoopbackSocket::SendTo(utilities::ByteView bytes, const LoopbackAddress& address) {
  NativeAddress native = ToNative(address);
  const char* data = bytes.empty() ? "" : utilities::AsText(bytes).data();
  sendto(handle_, data, bytes.size(), SendFlags, Generic(native), sizeof native);
}

void LoopbackSocket::ResetOnClose() { SetOption(handle_, SOL_SOCKET, SO_LINGER, linger{1, 0}); }

}  // namespace zelmar::test
