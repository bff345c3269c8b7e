#include "addon/Emitters/WrappedTestTonePlayback.h"

namespace zelmar::addon {

Napi::Function WrappedTestTonePlayback::Init(Napi::Env env) {
  return DefineClass(env, ClassName, {InstanceMethod<&WrappedTestTonePlayback::Cancel>("cancel")});
}

WrappedTestTonePlayback::WrappedTestTonePlayback(const Napi::CallbackInfo& info)
    : ObjectWrap(info),
      PlaybackEmitter(info,
                      "Objects of type TestTonePlayback can only be constructed by native code using a device handle.",
                      Progress::Omitted) {
  Begin(info, "TestTonePlaybackThreadSafeFunction:", &Device::StartTestTone);
}

Napi::Value WrappedTestTonePlayback::Cancel(const Napi::CallbackInfo& info) {
  // Otherwise any tone that plays is another object's.
  if (IsFollowing()) {
    GetDevice().StopTestTone();
  }
  return info.Env().Null();
}

}  // namespace zelmar::addon
