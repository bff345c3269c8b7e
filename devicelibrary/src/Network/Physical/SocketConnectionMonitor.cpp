#include "Network/Physical/SocketConnectionMonitor.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "Network/Physical/SocketMockDeviceConnection.h"
#include "Network/Transport/SocketChannel.h"

namespace zelmar::network::physical {
namespace {

using namespace utilities::socket_library;

// The token is a secret, and logs get passed around.
constexpr std::string_view MaskedToken = "{********-****-****-****-************}";

bool OpenSession(TcpMockClient& client, const std::string& session, std::ostream& log) {
  if (const SocketErrorCode code = client.InitializeConnection(); code != SocketErrorCode::Success) {
    log << "Connection initialization message failed. " << GetErrorText(code) << std::endl;
    return false;
  }
  log << "Connection to server started and initialized." << std::endl;

  const auto token = utilities::StringToGuid(session);
  if (!token) {
    log << "Invalid session token." << std::endl;
    return false;
  }
  if (const SocketErrorCode code = client.OpenSession(*token); code != SocketErrorCode::Success) {
    log << "Open session failed. " << GetErrorText(code) << std::endl;
    return false;
  }
  log << "Session opened - token: \n\t" << MaskedToken << std::endl;
  return true;
}

bool IsWanted(const DeviceRecord& record, const std::vector<UsbProductId>& managedProducts) {
  return record.typeName != "generic-uvc" ||
         std::ranges::count(managedProducts, UsbProductId{record.vendorId, record.productId}) > 0;
}

}  // namespace

SocketConnectionMonitor::SocketConnectionMonitor(std::vector<UsbProductId> managedProducts, std::string eventBindHost)
    : ConnectionMonitor(ConnectionType::Socket, std::move(managedProducts)), eventBindHost_(std::move(eventBindHost)) {}

SocketConnectionMonitor::~SocketConnectionMonitor() { Shutdown(); }

bool SocketConnectionMonitor::Connect(const MockSessionConfig& config, std::ostream& log) {
  auto client = std::make_shared<TcpMockClient>(config.address, config.port);
  client->SetLog(&log, true);
  if (!client->IsOpen() || !OpenSession(*client, config.session, log)) {
    return false;
  }
  client->SetLog(&log, false);

  const std::lock_guard lock(transport::MockServerMutex());
  client_ = std::move(client);
  return true;
}

bool SocketConnectionMonitor::IsConnected() const {
  const std::lock_guard lock(transport::MockServerMutex());
  return client_ && client_->IsOpen() && !client_->IsSessionRefused() && !client_->IsStranded();
}

ConnectionList SocketConnectionMonitor::Scan() {
  const std::vector<UsbProductId> managedProducts = GetManagedProducts();
  const std::lock_guard lock(transport::MockServerMutex());
  std::vector<DeviceRecord> records;
  if (!client_ || client_->GetDevices(records) != SocketErrorCode::Success) {
    return {};
  }

  ConnectionList connections;
  for (const DeviceRecord& record : records) {
    if (IsWanted(record, managedProducts)) {
      connections.push_back(std::make_shared<SocketMockDeviceConnection>(client_, record, eventBindHost_));
    }
  }
  return connections;
}

}  // namespace zelmar::network::physical
