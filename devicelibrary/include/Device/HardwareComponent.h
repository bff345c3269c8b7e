#pragma once

#include <cstdint>
#include <string>

namespace zelmar::device {

enum class HardwareModel : std::uint32_t {
  Qorb5 = 0,
  Qorb7ConnectModule = 1,
  Qorb9ConnectModule = 2,  // Also the QORB7S's.
  QorbBar = 3,
  Camera = 4,
  VexaHub = 5,
  VexaBar = 6,
  VexaPod = 7,
  VexaSubwoofer = 8,
};

// One of the pieces of hardware that make up a device.
struct HardwareComponent {
  static constexpr std::uint8_t NoPort = 0xFF;

  HardwareModel model = HardwareModel::Qorb5;
  std::wstring identifier{};         // A serial number or a hardware address. Empty when it could not be read.
  std::uint8_t portNumber = NoPort;  // From 1. The device itself usually has none.
  std::string firmwareVersion{};     // Both versions are known only of real VEXA hardware and of lone bars and pods.
  std::string ubootVersion{};

  friend bool operator==(const HardwareComponent&, const HardwareComponent&) = default;
};

}  // namespace zelmar::device
