/*
 * Copies the first bytes of a payload into a status, ignoring any beyond Size; a shorter payload
 * gives nothing.
 */
#include "Device/State/DeviceStatus.h"

#include <algorithm>

namespace zelmar::device {

std::optional<DeviceStatus> DeviceStatus::From(utilities::ByteView payload) {
  if (payload.size() < Size) {
    return std::nullopt;
  }
  DeviceStatus status;
  std::copy_n(payload.begin(), Size, status.bytes.begin());
  return status;
}

}  // namespace zelmar::device
