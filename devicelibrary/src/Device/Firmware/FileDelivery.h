#pragma once

#include <cstdint>

#include "Device/File/TransferAgent.h"
#include "Device/Firmware/LoadResult.h"
#include "Device/Firmware/Operation.h"
#include "Device/State/DeviceState.h"

namespace zelmar::device::firmware {

// The part of a load's progress that the transfer stands for.
inline constexpr std::uint32_t TransferShare = 60;

// Writes the image to the device's firmware file. The final event is left to the caller.
LoadResult TransferFirmwarePayload(Operation& operation, DeviceState& state, file::TransferAgent& agent,
                                   const utilities::SharedBytes& image);

}  // namespace zelmar::device::firmware
