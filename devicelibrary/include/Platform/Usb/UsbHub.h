#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Result.h"
#include "Platform/Usb/UsbDescriptor.h"

namespace zelmar::platform {

// A link's speed as a hub reports it. Hubs may report other values, and may call a SuperSpeed link High.
enum class UsbPortSpeed : std::uint8_t { Low = 0, Full = 1, High = 2, Super = 3 };

// What is attached to one port of a hub.
struct UsbPort {
  bool connected = false;
  bool isHub = false;
  UsbPortSpeed speed = UsbPortSpeed::Low;
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  std::uint8_t serialNumberIndex = 0;  // Of the string descriptor.
};

// How a link is operating, not what its ends are capable of.
struct SuperSpeedFlags {
  bool superSpeed = false;
  bool superSpeedPlus = false;
};

// An open hub. Ports count from 1.
class UsbHub {
 public:
  virtual ~UsbHub() = default;

  virtual Result<std::uint32_t> CountPorts() = 0;
  virtual Result<UsbPort> QueryPort(std::uint32_t port) = 0;
  virtual Result<SuperSpeedFlags> QuerySuperSpeed(std::uint32_t port) = 0;

  // The name of the hub on a port; empty when the system reports none.
  virtual Result<std::wstring> ChildHubName(std::uint32_t port) = 0;

  // A descriptor of the device on a port, as the device sent it.
  virtual Result<std::vector<std::uint8_t>> ReadDescriptor(std::uint32_t port, const UsbDescriptorRequest& request) = 0;
};

class UsbHostController {
 public:
  virtual ~UsbHostController() = default;

  // Empty when the system reports none.
  virtual Result<std::wstring> RootHubName() = 0;
};

}  // namespace zelmar::platform
