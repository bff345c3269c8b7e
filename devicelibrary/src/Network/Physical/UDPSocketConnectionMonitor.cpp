#include "Network/Physical/UDPSocketConnectionMonitor.h"

#include <algorithm>
#include <array>
#include <utility>

#include "Network/Physical/UDPSocketDeviceConnection.h"
#include "Network/Transport/UDPSocketChannel.h"
#include "Utilities/ByteReader.h"

namespace zelmar::network::physical {
namespace {

using namespace std::chrono_literals;
using utilities::socket_library::UDPSocket;

constexpr std::uint8_t Sync = 0xCC;
constexpr std::uint8_t QuerySequence = 1;
constexpr std::uint8_t TaggedSection = 0x01;
constexpr std::uint8_t IdentityCategory = 0;
constexpr std::uint8_t IdentityFunction = 8;

// A UCP frame with one tagged message: a get without payload.
constexpr std::array<std::uint8_t, 11> IdentityQuery{
    Sync, 0x00, QuerySequence, 0x00, TaggedSection, 0x05, 0x01, 0x50, 0x00, IdentityCategory, IdentityFunction};
constexpr int QueryAttempts = 3;
constexpr auto QueryRetryPause = 50ms;

// The frame's remaining length covers the count, the message header, the kind and the image, and then the name.
constexpr std::size_t BytesBeforeName = 7;
constexpr std::size_t MinNameLength = 15;
constexpr std::size_t MaxNameLength = 31;

std::string PrintableName(utilities::ByteView bytes) {
  std::string name(utilities::AsText(bytes));
  std::ranges::replace_if(
      name, [](unsigned char character) { return character < ' ' || character > '~'; }, '_');
  return name;
}

std::optional<DiscoveryRecord> ParseIdentity(utilities::ByteView reply) {
  using Kind = DiscoveryRecord::Kind;
  using Image = DiscoveryRecord::Image;

  utilities::ByteReader in(reply);
  if (in.U8() != Sync || in.Skip(2).U8() != QuerySequence || in.U8() != TaggedSection) {
    return std::nullopt;
  }
  const std::size_t length = in.U8();
  const std::uint8_t messageCount = in.U8();
  if (length < BytesBeforeName + MinNameLength || messageCount != 1 || in.Skip(2).U8() != IdentityCategory ||
      in.U8() != IdentityFunction) {
    return std::nullopt;
  }
  const DiscoveryRecord record{.kind = Kind{in.U8()},
                               .image = Image{in.U8()},
                               .name = PrintableName(in.Take(std::min(length - BytesBeforeName, MaxNameLength)))};
  const bool known = record.kind >= Kind::Hub && record.kind <= Kind::MicPod && record.image >= Image::Application &&
                     record.image <= Image::Recovery;
  return in.Ok() && known ? std::optional(record) : std::nullopt;
}

// A slow hub's reply to one try may come during the next, and answers it as well. What is not an identity reply is
// passed over.
std::optional<DiscoveryRecord> AskIdentity(UDPSocket& socket) {
  for (int attempt = 0; attempt < QueryAttempts; ++attempt) {
    const auto reply = socket.Request(IdentityQuery, attempt == 0 ? UDPSocket::Try::First : UDPSocket::Try::Again);
    if (auto record = reply ? ParseIdentity(*reply) : std::nullopt) {
      return record;
    }
    platform::Sleep(QueryRetryPause);
  }
  return std::nullopt;
}

}  // namespace

UDPSocketConnectionMonitor::UDPSocketConnectionMonitor(std::vector<UsbProductId> managedProducts,
                                                       std::string eventBindHost)
    : ConnectionMonitor(ConnectionType::UdpSocket, std::move(managedProducts)),
      eventBindHost_(std::move(eventBindHost)) {}

UDPSocketConnectionMonitor::~UDPSocketConnectionMonitor() { Shutdown(); }

bool UDPSocketConnectionMonitor::Connect(const UdpEndpoint& endpoint, std::ostream& log) {
  auto socket = std::make_shared<UDPSocket>(UDPSocket::Role::Client, endpoint.host, endpoint.port);
  socket->SetLog(&log, true);
  if (!socket->ProbeUcpAck()) {
    log << "UDP Socket connection failed to initialize.\n";
    return false;
  }
  log << "UDP Socket connection initialized.\n";
  socket->SetLog(&log, false);

  const std::lock_guard lock(transport::UdpLinkMutex());
  socket_ = std::move(socket);
  return true;
}

bool UDPSocketConnectionMonitor::Probe() {
  const std::lock_guard lock(transport::UdpLinkMutex());
  return socket_ && socket_->ProbeUcpAck();
}

void UDPSocketConnectionMonitor::Disconnect(std::ostream& log) {
  {
    const std::lock_guard lock(transport::UdpLinkMutex());
    if (socket_) {
      socket_->SetLog(&log, true);
      socket_.reset();
    }
  }
  OnConnectionsChanged();
}

ConnectionList UDPSocketConnectionMonitor::Scan() {
  const std::lock_guard lock(transport::UdpLinkMutex());
  const auto record = socket_ ? AskIdentity(*socket_) : std::nullopt;
  if (!record) {
    return {};
  }
  return {std::make_shared<UDPSocketDeviceConnection>(socket_, *record, eventBindHost_)};
}

}  // namespace zelmar::network::physical
