#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "Utilities/Bytes.h"

namespace zelmar::device {

struct StatusBit {
  std::size_t byte;
  unsigned bit;

  friend constexpr bool operator==(const StatusBit&, const StatusBit&) = default;
};

// The bits that do more than give an event.
namespace status_bit {
inline constexpr StatusBit Transfer{8, 1};
inline constexpr StatusBit SoftReset{8, 4};
inline constexpr StatusBit HardReset{8, 5};
inline constexpr StatusBit ConfigurationReset{8, 6};
inline constexpr StatusBit FactoryReset{8, 7};
inline constexpr StatusBit Subwoofer{10, 6};
inline constexpr StatusBit UsbConnected{11, 0};
inline constexpr StatusBit LocationCalibration{12, 6};
inline constexpr StatusBit FastTrain{12, 7};
}  // namespace status_bit

// The value of the "device_status" property.
struct DeviceStatus {
  static constexpr std::size_t Size = 16;

  // From the first bytes of a reply. Nothing when there are too few.
  static std::optional<DeviceStatus> From(utilities::ByteView payload);

  bool Has(StatusBit position) const { return (bytes[position.byte] >> position.bit & 1) != 0; }

  friend bool operator==(const DeviceStatus&, const DeviceStatus&) = default;

  std::array<std::uint8_t, Size> bytes{};
};

}  // namespace zelmar::device
