#pragma once

#include <napi.h>

#include <atomic>
#include <optional>
#include <thread>

#include "Utilities/Job.h"
#include "Utilities/Signal.h"
#include "addon/Emitters/DeviceEmitter.h"

namespace zelmar::addon {

// Runs one firmware load on a thread of its own, and reports it. The final event comes when the device is free again,
// and closes the object.
class WrappedFirmwareLoad : public Napi::ObjectWrap<WrappedFirmwareLoad>, public DeviceEmitter {
 public:
  static constexpr const char* ClassName = "WrappedZelmarFirmwareLoad";
  static Napi::Function Init(Napi::Env env);

  // After the handle come the image, whether to reset, and whether to erase in full.
  explicit WrappedFirmwareLoad(const Napi::CallbackInfo& info);

 private:
  using LoadEvent = device::firmware::LoadEvent;

  Napi::Value Cancel(const Napi::CallbackInfo& info);
  void OnClose() override;

  void RunLoad(utilities::Job load);
  void OnEvent(Napi::Env env, const LoadEvent& event);
  void Finish(Napi::Env env);
  void EmitData(Napi::Env env, const LoadEvent& event);

  std::optional<LoadEvent> finalEvent_;    // The JavaScript thread's own.
  std::atomic<bool> holdsDevice_ = false;  // Otherwise a cancel would reach someone else's load.
  utilities::Signal closed_;
  std::thread thread_;
};

}  // namespace zelmar::addon
