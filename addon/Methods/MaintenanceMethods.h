#pragma once

#include <napi.h>

#include "addon/DeviceHandle.h"

// The methods of a device object that restart the device, restore its settings or ask about its link.
namespace zelmar::addon::methods {

Napi::Value ResetAudioSettings(const Napi::CallbackInfo& info, DeviceHandle& handle);
Napi::Value PostConfigResetSettingsCleanUp(const Napi::CallbackInfo& info, DeviceHandle& handle);

Napi::Value GetSystemUsbSpeed(const Napi::CallbackInfo& info, Device& device);

// Blocks until the device has answered.
Napi::Value PowerCycle(const Napi::CallbackInfo& info, Device& device);

}  // namespace zelmar::addon::methods
