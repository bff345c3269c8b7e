#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Device/Device.h"
#include "Device/State/AgentFactory.h"
#include "Device/State/BackgroundTasks.h"
#include "Network/Physical/Connection.h"
#include "Utilities/Event/Publisher.h"
#include "Utilities/Job.h"
#include "Utilities/TaskQueue.h"

namespace zelmar::device {

// Every device that a manager has found. Connections that come and go are handled one at a time on the list's own
// thread, and listeners hear of a burst of them once, at its end. Any thread may use it.
class DeviceList {
 public:
  using DevicePtr = std::shared_ptr<Device>;

  DeviceList(utilities::event::Publisher<std::string>& listeners, bool cleanMedia, std::uint16_t pushEventPort);

  // Waits for the change in progress, and shuts every device down.
  ~DeviceList();

  void OnConnectionChanged(const network::physical::ConnectionState& state);

  // Queues the connections of a first scan, which are announced one by one.
  void AddScanned(const network::physical::ConnectionList& connections);

  // Waits until all that has been queued so far has been handled.
  void WaitForQueue();

  // A monitor is about to report something, which is waited for like a change in progress.
  void ExpectChange();

  std::vector<DevicePtr> GetDevices();
  DevicePtr GetDefaultDevice();

  // Ends the events and wakes whatever waits, in the list and in its devices.
  void BeginShutdown();

 private:
  using ConnectionPtr = std::shared_ptr<network::physical::Connection>;

  void PostChange(utilities::Job change);
  void Handle(utilities::Job change);
  void WaitUntilSettled(std::unique_lock<std::mutex>& lock);

  void OnDeviceAdded(const ConnectionPtr& connection);
  void AddNewDevice(const std::wstring& id, const ConnectionPtr& connection);
  void RestartDevice(const DevicePtr& device, const ConnectionPtr& connection);
  bool Attach(Device& device, const ConnectionPtr& connection) const;
  void OnDeviceRemoved(const ConnectionPtr& connection);
  void Detach(const DevicePtr& device, const std::wstring& connectionId);
  void FinishDelayedRemoval(Device& device, std::uint64_t absence);

  std::vector<DevicePtr> Snapshot() const;
  bool IsShuttingDown() const { return tasks_.IsStopped(); }

  utilities::event::Publisher<std::string>& listeners_;
  const bool cleanMedia_;
  const std::uint16_t pushEventPort_;
  AgentFactory probeAgents_;
  BackgroundTasks tasks_;

  // Only the queue's thread touches these two.
  std::string pendingEvent_;
  std::map<const Device*, std::uint64_t> absences_;  // How often each device has begun to await reconnection.

  mutable std::mutex mutex_;  // Guards the next four.
  std::condition_variable settled_;
  std::vector<DevicePtr> devices_;
  DevicePtr newcomer_;  // Being started, and not yet listed.
  std::size_t changesInProgress_ = 0;
  bool changeExpected_ = false;

  utilities::TaskQueue queue_;
};

}  // namespace zelmar::device
