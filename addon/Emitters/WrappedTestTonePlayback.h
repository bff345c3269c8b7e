#pragma once

#include <napi.h>

#include "addon/Emitters/PlaybackEmitter.h"

namespace zelmar::addon {

// Plays the test tone, from its construction until the tone ends or `cancel` is called.
class WrappedTestTonePlayback : public Napi::ObjectWrap<WrappedTestTonePlayback>, public PlaybackEmitter {
 public:
  static constexpr const char* ClassName = "WrappedZelmarTestTonePlayback";
  static Napi::Function Init(Napi::Env env);

  explicit WrappedTestTonePlayback(const Napi::CallbackInfo& info);

 private:
  Napi::Value Cancel(const Napi::CallbackInfo& info);
};

}  // namespace zelmar::addon
