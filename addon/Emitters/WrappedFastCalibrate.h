#pragma once

#include <napi.h>

#include "addon/Emitters/PlaybackEmitter.h"

namespace zelmar::addon {

// Starts a fast calibration as it is constructed, and reports its progress.
class WrappedFastCalibrate : public Napi::ObjectWrap<WrappedFastCalibrate>, public PlaybackEmitter {
 public:
  static constexpr const char* ClassName = "WrappedZelmarFastCalibrate";
  static Napi::Function Init(Napi::Env env);

  explicit WrappedFastCalibrate(const Napi::CallbackInfo& info);
};

}  // namespace zelmar::addon
