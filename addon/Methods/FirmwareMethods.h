#pragma once

#include <napi.h>

#include "addon/DeviceHandle.h"

// The method of a device object that loads firmware.
namespace zelmar::addon::methods {

Napi::Value LoadFirmware(const Napi::CallbackInfo& info, DeviceHandle& handle);

}  // namespace zelmar::addon::methods
