#pragma once

#include <napi.h>

#include <memory>

#include "addon/Emitters/Emitter.h"

namespace zelmar {
class DeviceManager;
}

namespace zelmar::addon {

// The application's way in, and the only class that it constructs itself. It is open from `initialize` until `cleanUp`,
// its collection or the end of its environment, whichever comes first.
class WrappedDeviceManager : public Napi::ObjectWrap<WrappedDeviceManager>, public Emitter {
 public:
  static constexpr const char* ClassName = "WrappedZelmarDeviceManager";
  static Napi::Function Init(Napi::Env env);

  explicit WrappedDeviceManager(const Napi::CallbackInfo& info);
  ~WrappedDeviceManager() override;

 private:
  struct Run;

  // Returns null in place of calling the method while there is no manager.
  template <Napi::Value (*Method)(const Napi::CallbackInfo&, DeviceManager&)>
  Napi::Value WithManager(const Napi::CallbackInfo& info);

  Napi::Value Initialize(const Napi::CallbackInfo& info);
  Napi::Value CleanUp(const Napi::CallbackInfo& info);
  Napi::Value GetDevices(const Napi::CallbackInfo& info);
  Napi::Value GetDevice(const Napi::CallbackInfo& info);
  Napi::Value GetDefaultDevice(const Napi::CallbackInfo& info);
  Napi::Value GenerateMockDeviceFile(const Napi::CallbackInfo& info);

  void EmitDeviceList(Napi::Env env);
  void OnClose() override;
  static void OnEnvironmentEnd(void* self);

  // Null while closed. Whatever can run the application's code (a getter will do, and may call `cleanUp`) works on a
  // share of its own.
  std::shared_ptr<Run> run_;
};

}  // namespace zelmar::addon
