#pragma once

#include <napi.h>

#include "addon/DeviceHandle.h"

// The methods of a device object that read and write its registration data.
namespace zelmar::addon::methods {

Napi::Value ReadIotRegistration(const Napi::CallbackInfo& info, DeviceHandle& handle);
Napi::Value WriteIotRegistration(const Napi::CallbackInfo& info, DeviceHandle& handle);

}  // namespace zelmar::addon::methods
