#pragma once

#include <optional>

#include "Device/HardwareInventory.h"
#include "Device/SettingsReset.h"
#include "Device/State/AgentSession.h"
#include "Device/State/DeviceEvents.h"
#include "Device/State/DeviceState.h"
#include "Device/StatusChanges.h"
#include "Platform/Clock.h"
#include "Utilities/PeriodicTask.h"

namespace zelmar::device {

// Watches a device that does not push its events. One thread starts and stops it; events come on the poller's.
class StatusMonitor {
 public:
  StatusMonitor(DeviceState& state, const AgentSession& session, DeviceEvents& events, HardwareInventory& inventory,
                const SettingsReset& settingsReset);

  // Reads the status every second, and turns its changes into events.
  void StartStatusPoller();

  // For a device without a status: looks for bars that came or went every 15 s.
  void StartComponentPoller();

  // Waits for a poll in progress.
  void Stop() { poller_.reset(); }

 private:
  void PollDeviceStatus();
  void OnDeviceStatus(const DeviceStatus& status);
  void Apply(const StatusChange& change);
  void PublishConnection(connection::Status status);

  DeviceState& state_;
  const AgentSession& session_;
  DeviceEvents& events_;
  HardwareInventory& inventory_;
  const SettingsReset& settingsReset_;

  std::optional<platform::Deadline> refreshDue_;  // Only the poller's thread touches it.
  std::optional<utilities::PeriodicTask> poller_;
};

}  // namespace zelmar::device
