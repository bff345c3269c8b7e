#include "addon/Exports.h"

#include "addon/AddonInstanceData.h"
#include "addon/Emitters/WrappedConnectionEmitter.h"
#include "addon/Emitters/WrappedDeviceStatusEmitter.h"
#include "addon/Emitters/WrappedFastCalibrate.h"
#include "addon/Emitters/WrappedFirmwareLoad.h"
#include "addon/Emitters/WrappedTestTonePlayback.h"
#include "addon/Emitters/WrappedVamMicRMSEmitter.h"
#include "addon/WrappedDevice.h"
#include "addon/WrappedDeviceManager.h"

namespace zelmar::addon {
namespace {

template <typename Wrapped>
void ExportClass(Napi::Env env, Napi::Object exports) {
  const Napi::Function constructor = Wrapped::Init(env);
  AddonInstanceData::Of(env).constructors[Wrapped::ClassName] = Napi::Persistent(constructor);
  exports.Set(Wrapped::ClassName, constructor);
}

void SetVexaWallMountGrossResolver(const Napi::CallbackInfo& info) {
  if (info.Length() != 1 || !info[0].IsFunction()) {
    throw Napi::TypeError::New(info.Env(), "setVexaWallMountGrossResolver expects one function argument.");
  }
  AddonInstanceData::Of(info.Env()).wallMountGrossResolver = Napi::Persistent(info[0].As<Napi::Function>());
}

}  // namespace

Napi::Object DefineExports(Napi::Env env, Napi::Object exports) {
  if (env.GetInstanceData<AddonInstanceData>() == nullptr) {
    env.SetInstanceData(new AddonInstanceData);  // The environment deletes it.
  }
  ExportClass<WrappedDeviceManager>(env, exports);
  ExportClass<WrappedDevice>(env, exports);
  ExportClass<WrappedFirmwareLoad>(env, exports);
  ExportClass<WrappedConnectionEmitter>(env, exports);
  ExportClass<WrappedDeviceStatusEmitter>(env, exports);
  ExportClass<WrappedTestTonePlayback>(env, exports);
  ExportClass<WrappedFastCalibrate>(env, exports);
  ExportClass<WrappedVamMicRMSEmitter>(env, exports);
  exports.Set("setVexaWallMountGrossResolver", Napi::Function::New<SetVexaWallMountGrossResolver>(env));
  return exports;
}

}  // namespace zelmar::addon
