#pragma once

#include <array>
#include <cstdint>

#include <nlohmann/json_fwd.hpp>

// The status bytes of a simulated device, which its state holds as the text "0x01,0x20,...".
namespace zelmar::protocol::channel {

using DeviceStatusBytes = std::array<std::uint8_t, 16>;

// Numbers are written as in C and separated by commas or blanks. A byte that is missing or unreadable is 0.
DeviceStatusBytes ReadMockDeviceStatus(const nlohmann::json& document);

bool WriteMockDeviceStatus(const DeviceStatusBytes& status, nlohmann::json& document);

}  // namespace zelmar::protocol::channel
