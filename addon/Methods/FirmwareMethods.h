#pragma once

#include <napi.h>

#include "addon/DeviceHandle.h"

namespace zelmar::addon::methods {

Napi::Value LoadFirmware(const Napi::CallbackInfo& info, DeviceHandle& handle);

}  // namespace zelmar::addon::methods
