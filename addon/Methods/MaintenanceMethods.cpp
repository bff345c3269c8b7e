#include "addon/Methods/MaintenanceMethods.h"

#include <cstdint>
#include <exception>

#include "addon/JsValues.h"
#include "addon/PromiseWorker.h"

namespace zelmar::addon::methods {
namespace {

using device::command::Response;
using device::command::ResponsePtr;

Settlement SettleReset(Napi::Env env, const Response& response) {
  return response.Ok() ? Resolve(ParseJson(env, response.text)) : RejectWithText(env, FailureReason(response));
}

Napi::Value QueueReset(const Napi::CallbackInfo& info, DeviceHandle& handle, const char* subject,
                       void (Device::*reset)(const Device::ResponseCallback&)) {
  try {
    return QueueWork(
        info.Env(), handle, [reset](Device& device) { return Await(device, reset); }, SettleReset);
  } catch (const std::exception& error) {
    throw MakeSettingError(info, subject, error);
  }
}

}  // namespace

Napi::Value ResetAudioSettings(const Napi::CallbackInfo& info, DeviceHandle& handle) {
  return QueueReset(info, handle, "ResetAudioSettings", &Device::ResetAudioSettings);
}

Napi::Value PostConfigResetSettingsCleanUp(const Napi::CallbackInfo& info, DeviceHandle& handle) {
  return QueueReset(info, handle, "PostConfigResetSettingsCleanUp", &Device::PostConfigResetSettingsCleanUp);
}

Napi::Value GetSystemUsbSpeed(const Napi::CallbackInfo& info, Device& device) {
  const std::int32_t speed = device.GetUsbSpeed();
  if (speed == 0) {
    throw Napi::Error::New(info.Env(), "This host machine does not have a USB channel connection to the device.");
  }
  return Napi::Number::New(info.Env(), speed);
}

Napi::Value PowerCycle(const Napi::CallbackInfo& info, Device& device) {
  if (device.GetProductType() != device::ProductType::Qorb9) {
    throw Napi::Error::New(info.Env(), "Only Vantor supports this feature at the present time.");
  }
  device.SetPropertyByValueName("devadmin_reset", "hard", [](const ResponsePtr&) {});
  return info.Env().Null();
}

}  // namespace zelmar::addon::methods
