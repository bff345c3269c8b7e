#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Device/Configuration/DeviceRecords.h"

// Puts the codes of a hub's update service into words.
namespace zelmar::device::firmware {

// The service counts progress up to 255.
constexpr std::uint32_t ToPercent(std::uint8_t progress) { return progress * 100U / 255; }

// Empty for an unknown step.
std::string StepName(std::uint8_t step);

// The step with its progress, chip and file, as in "Copy(20%) [Chip0 - file 1/3]".
std::string DescribeStep(const configuration::ZfwupStatus& status);

std::optional<std::string> StatusText(std::uint8_t gstat);

}  // namespace zelmar::device::firmware
