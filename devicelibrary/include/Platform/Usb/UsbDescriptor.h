#pragma once

#include <cstdint>

namespace zelmar::platform {

enum class UsbDescriptorType : std::uint8_t { Device = 1, Configuration = 2, String = 3 };

// The part of a configuration descriptor that precedes its interfaces and endpoints.
constexpr std::uint16_t UsbConfigurationHeaderSize = 9;

// What to ask a device for. The reply may be shorter than `length`.
struct UsbDescriptorRequest {
  UsbDescriptorType type = UsbDescriptorType::Device;
  std::uint8_t index = 0;
  std::uint16_t languageId = 0;
  std::uint16_t length = 0;
};

}  // namespace zelmar::platform
