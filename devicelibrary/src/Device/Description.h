#pragma once

#include <string>
#include <vector>

#include "Device/Firmware/Firmware.h"
#include "Device/HardwareComponent.h"
#include "Device/ProductType.h"
#include "Device/State/ConnectionSet.h"

// The texts by which applications know a device.
namespace zelmar::device {

// Two products of one type differ in the number of their bars.
std::string DeviceTypeName(ProductType product, const std::vector<HardwareComponent>& components);

// See Device::GetGenericCameraInfo.
std::string DescribeGenericCamera(const ConnectionSet& connections);

}  // namespace zelmar::device
