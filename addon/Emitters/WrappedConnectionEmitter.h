#pragma once

#include <napi.h>

#include "addon/Emitters/DeviceEmitter.h"

namespace zelmar::addon {

// Tells when a device or one of its components comes, goes or resets.
class WrappedConnectionEmitter : public Napi::ObjectWrap<WrappedConnectionEmitter>, public DeviceEmitter {
 public:
  static constexpr const char* ClassName = "WrappedZelmarConnectionEmitter";
  static Napi::Function Init(Napi::Env env);

  explicit WrappedConnectionEmitter(const Napi::CallbackInfo& info);

 private:
  void EmitConnectionEvent(Napi::Env env, const device::connection::Event& event);
  void EmitFactoryReset(Napi::Env env, const device::configuration::StatusEvent& event);
};

}  // namespace zelmar::addon
