#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelmar::platform {

constexpr std::uint16_t DefaultLinkPort = 50024;

// Where on the network a device is looked for.
struct LinkSettings {
  std::vector<std::string> deviceAddresses;  // Tried in this order.
  std::uint16_t port = DefaultLinkPort;      // The device's, and the one to which it pushes its events.
  std::string eventBindHost = "0.0.0.0";     // The local address on which those are received.
};

// The settings of the installation, for a device manager that is given none of its own.
class LinkSettingsSource {
 public:
  virtual ~LinkSettingsSource() = default;

  virtual LinkSettings Read() = 0;
};

}  // namespace zelmar::platform
