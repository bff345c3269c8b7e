#pragma once

#include <napi.h>

#include "addon/Emitters/DeviceEmitter.h"

namespace zelmar::addon {

// Turns the few of a device's status events that concern an application into events with names of their own.
class WrappedDeviceStatusEmitter : public Napi::ObjectWrap<WrappedDeviceStatusEmitter>, public DeviceEmitter {
 public:
  static constexpr const char* ClassName = "WrappedZelmarDeviceStatusEmitter";
  static Napi::Function Init(Napi::Env env);

  explicit WrappedDeviceStatusEmitter(const Napi::CallbackInfo& info);

 private:
  void EmitStatusEvent(Napi::Env env, const device::configuration::StatusEvent& event);
};

}  // namespace zelmar::addon
