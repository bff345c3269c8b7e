#pragma once

#include <napi.h>

#include "addon/Emitters/DeviceEmitter.h"

namespace zelmar::addon {

// Reports the level of the voice-amplification microphone, from Start until `cancel`.
class WrappedVamMicRMSEmitter : public Napi::ObjectWrap<WrappedVamMicRMSEmitter>, public DeviceEmitter {
 public:
  static constexpr const char* ClassName = "WrappedZelmarVamMicRMSEmitter";
  static Napi::Function Init(Napi::Env env);

  explicit WrappedVamMicRMSEmitter(const Napi::CallbackInfo& info);

  // Blocks for more than a second, unless the level is being monitored already.
  void Start();

 private:
  Napi::Value Cancel(const Napi::CallbackInfo& info);
  void Stop();
  void OnClose() override { Stop(); }
  void EmitLevel(Napi::Env env, const device::configuration::StatusEvent& event);

  bool monitoring_ = false;
};

}  // namespace zelmar::addon
