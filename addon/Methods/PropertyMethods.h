#pragma once

#include <napi.h>

#include "addon/DeviceHandle.h"

// The methods of a device object that read or write one property. Each returns a promise.
namespace zelmar::addon::methods {

// These throw a TypeError for wrong arguments, and reject with a string.
Napi::Value Get(const Napi::CallbackInfo& info, DeviceHandle& handle);
Napi::Value GetFirmwareVersionEmmc(const Napi::CallbackInfo& info, DeviceHandle& handle);
Napi::Value GetVoiceLiftBarPosition(const Napi::CallbackInfo& info, DeviceHandle& handle);

// These return a TypeError for wrong arguments, and reject with an Error.
Napi::Value Set(const Napi::CallbackInfo& info, DeviceHandle& handle);
Napi::Value SetStr(const Napi::CallbackInfo& info, DeviceHandle& handle);

Napi::Value SetSystemUsbSpeed(const Napi::CallbackInfo& info, DeviceHandle& handle);

}  // namespace zelmar::addon::methods
