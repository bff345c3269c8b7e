#pragma once

#include <string>

#include "Network/Physical/UsbConnection.h"
#include "Network/Physical/UsbProductId.h"

namespace zelmar::network::physical {

// Looks for a device on every port of every hub, and gives the speed of its link: only its hub knows that.
// The first device of the product whose serial contains `serial`, or is contained in it, counts as the one.
// Failures are traced, and give Unknown if they hide the device.
UsbSpeed FindUsbDeviceOnHubs(UsbProductId product, const std::wstring& serial);

}  // namespace zelmar::network::physical
