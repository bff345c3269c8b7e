#pragma once

#include <mutex>
#include <vector>

#include "Network/Physical/Connection.h"
#include "Network/Physical/UsbProductId.h"
#include "Utilities/Event/Monitor.h"
#include "Utilities/Signal.h"
#include "Utilities/TaskQueue.h"

namespace zelmar::network::physical {

// Watches one source of devices, and publishes every connection that arrives or leaves. It finds them by scanning the
// source afresh and comparing ids with those it knows.
//
// Its threads call into the subclass, so the destructor of every subclass begins with Shutdown().
class ConnectionMonitor : public utilities::event::Monitor<ConnectionState> {
 public:
  ~ConnectionMonitor() override;

  ConnectionType GetType() const { return type_; }

  // Scans, and takes what it finds as known without publishing anything.
  ConnectionList RefreshConnections();

  // The cameras of other vendors that count as devices. Either change leads to a rescan.
  void AddManagedUvcProduct(UsbProductId product);
  void RemoveManagedUvcProduct(UsbProductId product);
  std::vector<UsbProductId> GetManagedProducts() const;

  // A hint, from any thread, that the source has changed. Queues a rescan; a burst of hints gives one, after the
  // source has had time to settle.
  virtual void OnConnectionsChanged();

  // Ends the watching thread and the queued rescans, and waits for both. May be called more than once.
  void Shutdown();

 protected:
  ConnectionMonitor(ConnectionType type, std::vector<UsbProductId> managedProducts);

  // A connection object for every device that the source has now: a new one, or one that it knows and that still
  // stands for the device. Never runs twice at once.
  virtual ConnectionList Scan() = 0;

  // The connections known when the scan began. Only Scan may read it, for the list is locked while Scan runs.
  ConnectionList GetKnownConnections() const { return known_; }

  // Scans on the calling thread, and publishes the departures, then the arrivals.
  void Rescan();

  // The Run() of a source that gives no hints: calls OnConnectionsChanged() every 2 s until the monitor is stopped.
  void RescanPeriodically();

 private:
  void PublishRemoved(const ConnectionList& scanned);
  void PublishAdded(const ConnectionList& scanned);

  const ConnectionType type_;

  mutable std::mutex productsMutex_;
  std::vector<UsbProductId> managedProducts_;

  // Guards known_. It is held from a scan until its last event, or an older scan's events could overtake a newer
  // one's; so a subscriber must not ask for a scan from its handler.
  std::mutex scanMutex_;
  ConnectionList known_;

  utilities::Signal shutdown_;
  utilities::TaskQueue queue_;
};

}  // namespace zelmar::network::physical
