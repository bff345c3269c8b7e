#pragma once

#include "Device/Firmware/Firmware.h"
#include "Device/State/AgentFactory.h"
#include "Device/State/ConnectionSet.h"

namespace zelmar::device {

// Works out what product is behind the connections, and asks it for its versions. It runs before the device has agents
// of its own. What the device does not tell stays zero, empty or unknown.
firmware::Firmware ReadVersions(const ConnectionSet& connections, AgentFactory& agents);

}  // namespace zelmar::device
