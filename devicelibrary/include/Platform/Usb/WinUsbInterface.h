#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "Platform/Clock.h"
#include "Platform/Result.h"
#include "Platform/Usb/UsbDescriptor.h"

namespace zelmar::platform {

enum class UsbPipeType { Control = 0, Isochronous = 1, Bulk = 2, Interrupt = 3 };

struct UsbPipe {
  std::uint8_t id = 0;  // Bit 7 is set for a pipe from the device to the host.
  UsbPipeType type = UsbPipeType::Control;
  std::uint16_t maxPacketSize = 0;
};

struct UsbInterfaceSetting {
  std::uint8_t endpointCount = 0;
};

// One open interface of a device that the WinUSB driver serves.
// Transfers may run side by side, and none touches its buffer after it has returned.
class WinUsbInterface {
 public:
  virtual ~WinUsbInterface() = default;

  virtual std::uint64_t HandleValue() const = 0;

  virtual Result<std::vector<std::uint8_t>> ReadDescriptor(const UsbDescriptorRequest& request) = 0;

  // Opens a further interface of the device: index 0 is the one after this. It must not outlive this one.
  virtual Result<std::unique_ptr<WinUsbInterface>> OpenAssociated(std::uint8_t index) = 0;

  // Gives nothing past the last alternate setting.
  virtual Result<std::optional<UsbInterfaceSetting>> QuerySetting(std::uint8_t setting) = 0;
  virtual Result<UsbPipe> QueryPipe(std::uint8_t setting, std::uint8_t endpoint) = 0;

  // Both give the number of bytes moved, and abort the pipe at the time-out.
  virtual Result<std::size_t> ReadPipe(std::uint8_t pipeId, std::span<std::uint8_t> data, Duration timeout) = 0;
  virtual Result<std::size_t> WritePipe(std::uint8_t pipeId, std::span<const std::uint8_t> data, Duration timeout) = 0;
};

}  // namespace zelmar::platform
