#include "Utilities/SocketLibrary/UDPSocket.h"

#include <array>
#include <sstream>
#include <utility>

#include "Utilities/ByteReader.h"
#include "Utilities/Format.h"
#include "Utilities/Substrings.h"

namespace zelmar::utilities::socket_library {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t DefaultMaxDatagramSize = 1472;
constexpr std::size_t DefaultReceiveSize = 1460;
constexpr int MinReceiveBufferSize = 212992;
constexpr std::size_t MacSize = 6;
constexpr auto ReplyTimeout = 300ms;

// Keeps a peer that never stops sending from holding up a request.
constexpr int MaxDroppedBeforeRequest = 256;

constexpr std::uint8_t UcpReportId = 0xCC;
constexpr std::uint8_t AckFlag = 0x80;
constexpr std::array<std::uint8_t, 6> ProbeDatagram{UcpReportId, 0x00, 0x01, 0x00, 0x10, 0x00};
constexpr int ProbeAttempts = 3;
constexpr auto ProbePause = 150ms;

}  // namespace

UDPSocket::UDPSocket(Role role, std::string host, std::string port, bool broadcast, std::ostream* failureLog)
    : SocketEndpoint(platform::SocketKind::Datagram, std::move(host), std::move(port),
                     {.before = "Stopping UDP socket...\n", .after = "UDP socket stopped.\n"}),
      role_(role),
      broadcast_(broadcast),
      maxDatagramSize_(DefaultMaxDatagramSize),
      buffer_(DefaultReceiveSize) {
  if (failureLog == nullptr) {
    EnsureOpen();
    return;
  }
  std::ostringstream attempt;
  log_.SetTarget(&attempt, true);
  EnsureOpen();
  log_.SetTarget(nullptr, false);
  if (!IsOpen()) {
    *failureLog << attempt.str() << std::flush;
  }
}

bool UDPSocket::EnsureOpen() {
  if (!IsOpen() && HasLibrary()) {
    socket_ = Create();
    if (IsOpen()) {
      log_.Write("UDP ", role_ == Role::Server ? "server" : "client", " socket created on:", port_,
                 " with socket: ", socket_->Value(), "\n");
    } else {
      log_.Write("Failure to create the udp socket on:", port_, "\n");
    }
  }
  return IsOpen();
}

std::unique_ptr<platform::Socket> UDPSocket::Create() {
  const bool server = role_ == Role::Server;
  const bool anyHost = Contains(host_, AnyHost);
  const auto address = Resolve(anyHost ? nullptr : host_.c_str(), port_, server, port_);
  auto socket = address ? NewSocket(address->ip.family, "udp") : nullptr;
  if (!socket) {
    return nullptr;
  }
  if (broadcast_ && socket->EnableBroadcast().Ok()) {
    log_.Write("UDP socket set in broadcast mode.\n");
  }
  address_ = *address;
  if (!(server ? Check(socket->Bind(address_), "Couldn't bind socket.") : Connect(*socket))) {
    return nullptr;
  }
  Tune(*socket);
  LogAdapterMac(*socket);
  return socket;
}

bool UDPSocket::Connect(platform::Socket& socket) {
  if (!Check(socket.Connect(address_), "Couldn't connect socket.")) {
    return false;
  }
  if (const auto local = socket.LocalAddress(); local.Ok()) {
    log_.Write("UDP route selected: local ", system_.AddressText(local->ip), ":", local->port, " -> remote ", host_,
               ":", port_, "\n");
  } else {
    Check(local.Error(), "Couldn't inspect local UDP endpoint.");
  }
  return true;
}

void UDPSocket::Tune(platform::Socket& socket) {
  maxDatagramSize_ = socket.MaxDatagramSize().value_or(DefaultMaxDatagramSize);
  log_.Write("Maximum datagram message size: ", MaxDatagramSize(), "\n");

  socket.IgnoreRefusedDatagrams();

  const int bufferSize = socket.ReceiveBufferSize().ValueOr(0);
  log_.Write("Receive buffer size: ", bufferSize, "\n");
  if (bufferSize < MinReceiveBufferSize && socket.SetReceiveBufferSize(MinReceiveBufferSize).Ok()) {
    log_.Write("New Receive buffer size set to: ", MinReceiveBufferSize, "\n");
  }
}

void UDPSocket::LogAdapterMac(platform::Socket& socket) {
  constexpr platform::IpAddress Wildcard{};
  const auto local = socket.LocalAddress();
  if (!local.Ok() || local->ip == Wildcard) {
    return;
  }
  for (const auto& [ip, mac] : system_.AdapterAddresses().ValueOr({})) {
    if (ip == local->ip && mac.size() >= MacSize) {
      log_.Write(Format("Got adapter MAC: %x:%x:%x:%x:%x:%x\n", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]));
      return;
    }
  }
}

bool UDPSocket::Send(ByteView datagram) { return EnsureOpen() && socket_->SendTo(datagram, address_).Ok(); }

std::optional<Bytes> UDPSocket::Receive(platform::Duration timeout) {
  if (!IsOpen()) {
    platform::Sleep(timeout);
    return std::nullopt;
  }
  const platform::TimePoint end = platform::Now() + platform::TimeoutLength(timeout);
  do {
    if (AwaitData(std::chrono::ceil<platform::Duration>(end - platform::Now())) != Arrival::Data) {
      break;
    }
    if (auto datagram = TakeDatagram()) {
      return datagram;
    }
  } while (IsOpen() && platform::Now() < end);
  return std::nullopt;
}

std::optional<Bytes> UDPSocket::TakeDatagram() {
  const auto datagram = socket_->ReceiveFrom(buffer_);
  if (!datagram.Ok()) {
    StopAfterReceiveError(datagram.Error());
    return std::nullopt;
  }
  const bool foreign = server_ && datagram->sender.ip != *server_;
  if (datagram->size == 0 || datagram->tooLong || foreign) {
    return std::nullopt;
  }
  return ToBytes(ByteView(buffer_).first(datagram->size));
}

void UDPSocket::DropWaiting() {
  for (int dropped = 0; dropped < MaxDroppedBeforeRequest && IsOpen() && AwaitData(0ms) == Arrival::Data; ++dropped) {
    TakeDatagram();
  }
}

std::optional<Bytes> UDPSocket::Request(ByteView datagram, Try attempt) {
  if (attempt == Try::First) {
    DropWaiting();
  }
  return Send(datagram) ? Receive(ReplyTimeout) : std::nullopt;
}

bool UDPSocket::SetServerAddress(const std::string& host, const std::string& port) {
  const auto address = Resolve(host.c_str(), port, false, host + ":" + port);
  if (!address) {
    return false;
  }
  server_ = address->ip;
  return EnsureOpen() && socket_->SendTo({}, *address).Ok();
}

bool UDPSocket::ProbeUcpAck() {
  if (!IsOpen()) {
    return false;
  }
  for (int attempt = 0; attempt < ProbeAttempts; ++attempt) {
    platform::Sleep(ProbePause);
    const std::string_view failure = ProbeOnce();
    if (failure.empty()) {
      return true;
    }
    log_.Write("UCP ACK probe ", failure, ".\n");
    platform::Sleep(ProbePause);
  }
  return false;
}

std::string_view UDPSocket::ProbeOnce() {
  if (!Send(ProbeDatagram)) {
    return "send failed";
  }
  const std::optional<Bytes> reply = Receive(ReplyTimeout);
  if (!reply) {
    return "got no usable reply (receive timed out or failed)";
  }
  ByteReader in(*reply);
  const std::uint8_t reportId = in.U8();
  const std::uint8_t flags = in.Skip(3).U8();
  if (!in.Ok()) {
    return "rejected reply: shorter than 5 bytes";
  }
  if (reportId != UcpReportId) {
    return "rejected reply: unexpected report ID";
  }
  if ((flags & AckFlag) == 0) {
    return "rejected reply: reply/ACK flag not set";
  }
  return {};
}

}  // namespace zelmar::utilities::socket_library
