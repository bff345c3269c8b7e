#pragma once

#include <cstdint>
#include <string>

#include "Network/Physical/Connection.h"
#include "Network/Physical/UsbProductId.h"
#include "Platform/Guid.h"

namespace zelmar::network::physical {

enum class UsbSpeed : std::uint32_t { Unknown = 0, Low = 1, Full = 2, High = 3, Super = 4, SuperPlus = 5 };

// One physical USB device. Its id is its container id as text, and its channels are its HID collections, then its
// cameras, then its WinUSB interfaces.
class UsbConnection final : public Connection {
 public:
  UsbConnection(const platform::Guid& containerId, UsbProductId product, std::wstring serial = {},
                UsbSpeed speed = UsbSpeed::Unknown);

  const platform::Guid& GetContainerId() const { return containerId_; }
  UsbProductId GetProduct() const { return product_; }

  // The last part of the instance id; empty when that could not be read.
  const std::wstring& GetSerial() const { return serial_; }

  UsbSpeed GetSpeed() const { return speed_; }

 private:
  ChannelList GetChannels() override;

  const platform::Guid containerId_;
  const UsbProductId product_;
  const std::wstring serial_;
  const UsbSpeed speed_;
};

}  // namespace zelmar::network::physical
