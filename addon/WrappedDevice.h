#pragma once

#include <napi.h>

#include <memory>

#include "addon/DeviceHandle.h"

namespace zelmar::addon {

class WrappedConnectionEmitter;
class WrappedDeviceStatusEmitter;
class WrappedVamMicRMSEmitter;

// The object through which an application works with one device. Most of its methods are in Methods/.
class WrappedDevice : public Napi::ObjectWrap<WrappedDevice> {
 public:
  static constexpr const char* ClassName = "WrappedZelmarDevice";
  static Napi::Function Init(Napi::Env env);

  explicit WrappedDevice(const Napi::CallbackInfo& info);

  DeviceHandle& Handle() const { return *handle_; }

 private:
  // A method that takes the device is not called once the handle is closed: the call throws.
  template <Napi::Value (*Method)(const Napi::CallbackInfo&, Device&)>
  Napi::Value WithDevice(const Napi::CallbackInfo& info) {
    return Method(info, handle_->Get());
  }

  // One that takes the handle is, so that its promise can reject.
  template <Napi::Value (*Method)(const Napi::CallbackInfo&, DeviceHandle&)>
  Napi::Value WithHandle(const Napi::CallbackInfo& info) {
    return Method(info, *handle_);
  }

  Napi::Value Connection(const Napi::CallbackInfo& info);
  Napi::Value Status(const Napi::CallbackInfo& info);
  Napi::Value VoiceAmpMicRmsMonitor(const Napi::CallbackInfo& info);

  const std::shared_ptr<DeviceHandle> handle_;

  // These live for as long as the handle is open.
  WrappedConnectionEmitter& connection_;
  WrappedDeviceStatusEmitter& status_;
  WrappedVamMicRMSEmitter& levelMonitor_;
};

}  // namespace zelmar::addon
