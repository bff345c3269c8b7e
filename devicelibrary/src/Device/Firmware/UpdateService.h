#pragma once

#include <cstdint>
#include <string>

#include "Device/Configuration/DeviceRecords.h"
#include "Device/Firmware/LoadResult.h"
#include "Device/Firmware/Operation.h"
#include "Device/State/AgentSession.h"

namespace zelmar::device::firmware {

// Whether a hub on the network is in the middle of applying a package.
bool IsFirmwareUpdatePending(const DeviceState& state, const AgentSession& session);

// Tells a hub that a package is about to come.
void SendUpdateBegin(const AgentSession& session);

// Drives "zfwup", the service with which a hub applies a package that has been written to it. It serves one operation,
// on that operation's thread, and leaves the final event to its caller. The hub carries on if the operation ends.
class UpdateService {
 public:
  // The service's progress is published from `basePercent` up, over a fifth of the whole.
  UpdateService(Operation& operation, ProductType product, const AgentSession& session, std::uint32_t basePercent);

  // `crc` is that of the package.
  LoadResult RunZfwupUpdate(std::uint16_t crc, bool resetAfterLoad);

  // Follows an update that is under way to its end, and resets the hub.
  LoadResult Resume();

  // Announces the reset and sends it.
  LoadResult PowerReset();

  // The latest event, as it was published.
  LoadEvent CurrentEvent() const;

 private:
  bool EnableZfwup(std::uint16_t crc);
  LoadResult MonitorZfwupStatus();
  void PublishStatus(const configuration::ZfwupStatus& status);
  LoadResult PublishFailure(std::string state, std::string message);
  void PublishCurrentEvent() { operation_.PublishStep(CurrentEvent()); }

  Operation& operation_;
  const ProductType product_;
  const AgentSession& session_;
  const std::uint32_t basePercent_;
  LoadEvent event_;  // With the service's own percent.
};

}  // namespace zelmar::device::firmware
