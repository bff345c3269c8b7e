#pragma once

#include "Device/DeviceManager.h"
#include "support/Peers/FakeVexaHub.h"

namespace zelmar::test {

// The options of a manager that finds this hub and no other device.
inline DeviceManager::Options OptionsToFind(const FakeVexaHub& hub) {
  return {.udp = true,
          .link = platform::LinkSettings{.deviceAddresses = {hub.Address()}, .eventBindHost = hub.HostAddress()}};
}

}  // namespace zelmar::test
