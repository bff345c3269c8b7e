#pragma once

#include <string>

namespace zelmar::device::firmware {

// The outcome of one step of a load.
struct LoadResult {
  bool ok = false;
  std::string message{};
  bool channelFailure = false;  // The link was at fault, not the device.
};

inline constexpr char CanceledMessage[] = "Firmware update cancelled by external actor.";
inline constexpr char ResetFailedMessage[] = "Reset failed.";
inline constexpr char DisconnectedMessage[] = "Device disconnected during update.";

}  // namespace zelmar::device::firmware
