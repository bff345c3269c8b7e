#include "addon/Emitters/WrappedFastCalibrate.h"

namespace zelmar::addon {

Napi::Function WrappedFastCalibrate::Init(Napi::Env env) { return DefineClass(env, ClassName, {}); }

WrappedFastCalibrate::WrappedFastCalibrate(const Napi::CallbackInfo& info)
    : ObjectWrap(info),
      PlaybackEmitter(info,
                      "Objects of type FastCalibrate can only be constructed by native code using a device handle.",
                      Progress::Reported) {
  Begin(info, "FastCalibrateThreadSafeFunction:", [](Device& device) { device.FastCalibrate(nullptr); });
}

}  // namespace zelmar::addon
