#pragma once

#include <napi.h>

#include "Device/Device.h"

// The methods of a device object that tell what the device is and what state it is in. None talks to the device.
namespace zelmar::addon::methods {

Napi::Value GetDeviceId(const Napi::CallbackInfo& info, Device& device);
Napi::Value GetDeviceType(const Napi::CallbackInfo& info, Device& device);
Napi::Value GetFirmwareBuildType(const Napi::CallbackInfo& info, Device& device);
Napi::Value GetFirmwareVersion(const Napi::CallbackInfo& info, Device& device);
Napi::Value GetGenericCameraInfo(const Napi::CallbackInfo& info, Device& device);
Napi::Value GetHardware(const Napi::CallbackInfo& info, Device& device);
Napi::Value GetCommands(const Napi::CallbackInfo& info, Device& device);
Napi::Value HasCommand(const Napi::CallbackInfo& info, Device& device);

// A question that the device answers with yes or no.
template <auto Question>
Napi::Value Ask(const Napi::CallbackInfo& info, Device& device) {
  return Napi::Boolean::New(info.Env(), (device.*Question)());
}

}  // namespace zelmar::addon::methods
