#pragma once

#include <napi.h>

#include <functional>
#include <string_view>
#include <thread>

#include "addon/Emitters/DeviceEmitter.h"

namespace zelmar::addon {

// Follows one audio operation of a device with "data" events, and closes after the final one.
class PlaybackEmitter : public DeviceEmitter {
 protected:
  enum class Progress { Omitted, Reported };

  PlaybackEmitter(const Napi::CallbackInfo& info, const char* refusal, Progress progress)
      : DeviceEmitter(info, refusal), progress_(progress) {}

  // Opens the emitter and calls `start`. If the device is busy it emits one failure instead, and leaves the device and
  // its other listeners alone.
  void Begin(const Napi::CallbackInfo& info, std::string_view resourcePrefix,
             const std::function<void(Device&)>& start);

  // Whether it started an operation and has yet to hear of its end.
  bool IsFollowing() const { return following_ && IsOpen(); }

 private:
  void Relay(Napi::Env env, const device::audio::PlaybackEvent& event);
  void RefuseSoon();
  void EmitData(Napi::Env env, const device::audio::PlaybackEvent& event, Progress progress);
  void OnClose() final { refuser_ = {}; }

  const Progress progress_;
  bool following_ = false;
  std::jthread refuser_;
};

}  // namespace zelmar::addon
