#pragma once

#include "Device/BuiltInCommands.h"
#include "Device/State/AgentFactory.h"
#include "Device/State/AgentSession.h"
#include "Device/State/ConnectionSet.h"
#include "Device/State/DeviceState.h"
#include "Device/State/FirmwareUpdateState.h"

namespace zelmar::test {

// The state that a device gives to its features, for a test of one feature by itself.
struct DeviceParts {
  device::DeviceState state{L"device"};
  device::FirmwareUpdateState update;
  device::ConnectionSet connections;
  device::AgentFactory agents{device::BuiltInCommands()};
  device::AgentSession session{agents};
};

}  // namespace zelmar::test
