#include "Network/Physical/ConnectionMonitor.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "Utilities/Exceptions.h"

namespace zelmar::network::physical {
namespace {

constexpr std::chrono::milliseconds SettlingPause{500};
constexpr std::chrono::milliseconds RescanPeriod{2000};

const Connection* FindById(const ConnectionList& connections, const std::wstring& id) {
  const auto found = std::ranges::find(connections, id, &Connection::GetId);
  return found == connections.end() ? nullptr : found->get();
}

}  // namespace

ConnectionMonitor::ConnectionMonitor(ConnectionType type, std::vector<UsbProductId> managedProducts)
    : type_(type), managedProducts_(std::move(managedProducts)) {}

ConnectionMonitor::~ConnectionMonitor() { Shutdown(); }

void ConnectionMonitor::Shutdown() {
  shutdown_.Raise();
  Stop();
  queue_.Stop();

  // The queue gives up on a slow scan, but the subclass must stay whole until that has ended.
  const std::lock_guard lastScanEnded(scanMutex_);
}

ConnectionList ConnectionMonitor::RefreshConnections() {
  const std::lock_guard lock(scanMutex_);
  known_ = Scan();
  return known_;
}

void ConnectionMonitor::AddManagedUvcProduct(UsbProductId product) {
  {
    const std::lock_guard lock(productsMutex_);
    managedProducts_.push_back(product);
  }
  OnConnectionsChanged();
}

void ConnectionMonitor::RemoveManagedUvcProduct(UsbProductId product) {
  {
    const std::lock_guard lock(productsMutex_);
    if (const auto found = std::ranges::find(managedProducts_, product); found != managedProducts_.end()) {
      managedProducts_.erase(found);
    }
  }
  OnConnectionsChanged();
}

std::vector<UsbProductId> ConnectionMonitor::GetManagedProducts() const {
  const std::lock_guard lock(productsMutex_);
  return managedProducts_;
}

void ConnectionMonitor::OnConnectionsChanged() {
  if (!queue_.IsBusy()) {
    queue_.Post([this] { shutdown_.PauseUnlessRaised(SettlingPause); });
  }
  queue_.Post([this] {
    const bool laterRescanQueued = queue_.WaitingCount() > 0;
    if (!laterRescanQueued) {
      Rescan();
    }
  });
}

void ConnectionMonitor::RescanPeriodically() {
  while (!PauseUnlessStopped(RescanPeriod)) {
    utilities::RunGuarded([this] { OnConnectionsChanged(); });
  }
}

void ConnectionMonitor::Rescan() {
  const std::lock_guard lock(scanMutex_);
  if (shutdown_.IsRaised()) {
    return;
  }
  const ConnectionList scanned = Scan();
  PublishRemoved(scanned);
  PublishAdded(scanned);
}

void ConnectionMonitor::PublishRemoved(const ConnectionList& scanned) {
  for (const auto& connection : ConnectionList(known_)) {
    const Connection* current = FindById(scanned, connection->GetId());
    if (current == nullptr || current->GetReturnCount() != connection->GetReturnCount()) {
      std::erase(known_, connection);
      Publish({.connection = connection, .connected = false});
    } else if (!connection->HasSameChannelsAs(*current)) {
      // The device has not left. Forgetting it makes it arrive again, with the channels that it has now.
      std::erase(known_, connection);
    }
  }
}

void ConnectionMonitor::PublishAdded(const ConnectionList& scanned) {
  for (const auto& connection : scanned) {
    if (FindById(known_, connection->GetId()) == nullptr) {
      known_.push_back(connection);
      Publish({.connection = connection, .connected = true});
    }
  }
}

}  // namespace zelmar::network::physical
