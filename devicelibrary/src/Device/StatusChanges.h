#pragma once

#include <string_view>
#include <vector>

#include "Device/ProductType.h"
#include "Device/State/DeviceStatus.h"

namespace zelmar::device {

struct StatusChange {
  StatusBit position;
  bool isSet;
  std::string_view eventName;
};

// The changes between two statuses that have a name, in the order in which they are published.
std::vector<StatusChange> ListStatusChanges(const DeviceStatus& before, const DeviceStatus& after);

// Whether the bit tells that one of the six bars is connected.
constexpr bool IsBarBit(StatusBit position) { return position.byte == 10 && position.bit < HubPortCount; }

}  // namespace zelmar::device
