#pragma once

#include <napi.h>

#include "Device/DeviceManager.h"

// The methods of the manager object that say where devices are to be found. They return a TypeError for wrong
// arguments. All do their work before they return, and their promises resolve with null however that went.
namespace zelmar::addon::methods {

Napi::Value GetGenericUvcProducts(const Napi::CallbackInfo& info, DeviceManager& manager);
Napi::Value AddManagedUvcProducts(const Napi::CallbackInfo& info, DeviceManager& manager);
Napi::Value RemoveManagedUvcProducts(const Napi::CallbackInfo& info, DeviceManager& manager);

Napi::Value AddMockDirectory(const Napi::CallbackInfo& info, DeviceManager& manager);
Napi::Value RemoveMockDirectory(const Napi::CallbackInfo& info, DeviceManager& manager);
Napi::Value AddMockServerSession(const Napi::CallbackInfo& info, DeviceManager& manager);

}  // namespace zelmar::addon::methods
