#pragma once

#include <napi.h>

#include "addon/DeviceHandle.h"

// The methods of a device object that play the test tone or calibrate.
namespace zelmar::addon::methods {

Napi::Value PlayTestTone(const Napi::CallbackInfo& info, DeviceHandle& handle);
Napi::Value FastCalibrate(const Napi::CallbackInfo& info, DeviceHandle& handle);
Napi::Value FastCalibrateWithStatus(const Napi::CallbackInfo& info, DeviceHandle& handle);

}  // namespace zelmar::addon::methods
