#pragma once

#include <napi.h>

#include "Device/DeviceManager.h"

// The method of the manager object that writes the file of a simulated device.
namespace zelmar::addon::methods {

// Returns a TypeError for wrong arguments. Otherwise it writes at once, and its promise resolves with null.
// Needs the manager only to pick a product id, and returns null if it has to do so without one.
Napi::Value GenerateMockDeviceFile(const Napi::CallbackInfo& info, DeviceManager* manager);

}  // namespace zelmar::addon::methods
