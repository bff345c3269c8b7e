#include "addon/Emitters/WrappedVamMicRMSEmitter.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>

#include "Platform/Clock.h"
#include "Utilities/Console.h"
#include "Utilities/Substrings.h"

namespace zelmar::addon {
namespace {

using device::configuration::StatusEvent;

constexpr std::chrono::seconds PauseAfterStart{1};

}  // namespace

Napi::Function WrappedVamMicRMSEmitter::Init(Napi::Env env) {
  return DefineClass(env, ClassName, {InstanceMethod<&WrappedVamMicRMSEmitter::Cancel>("cancel")});
}

WrappedVamMicRMSEmitter::WrappedVamMicRMSEmitter(const Napi::CallbackInfo& info)
    : ObjectWrap(info),
      DeviceEmitter(info, "Objects of type WrappedVamMicRMSEmitter can only be constructed by native code.") {
  Open(info, "WrappedVamMicRMSEmitterThreadSafeFunction:");
  Listen<StatusEvent>(GetDevice().Events().status, std::bind_front(&WrappedVamMicRMSEmitter::EmitLevel, this));
}

void WrappedVamMicRMSEmitter::Start() {
  if (!monitoring_) {
    monitoring_ = GetDevice().StartVamMicRmsMonitor();
    platform::Sleep(PauseAfterStart);
  }
}

void WrappedVamMicRMSEmitter::Stop() {
  if (std::exchange(monitoring_, false)) {
    GetDevice().StopVamMicRmsMonitor();
  }
}

Napi::Value WrappedVamMicRMSEmitter::Cancel(const Napi::CallbackInfo& info) {
  if (IsOpen()) {
    Stop();
    const auto self = info.This().As<Napi::Object>();
    self.Get("removeAllListeners").As<Napi::Function>().Call(self, {Napi::String::New(info.Env(), "data")});
  }
  return info.Env().Null();
}

void WrappedVamMicRMSEmitter::EmitLevel(Napi::Env env, const StatusEvent& event) {
  if (!utilities::Contains(event.name, "VamMicRMS")) {
    return;
  }
  try {
    Emit("data", Napi::Number::New(env, static_cast<std::int32_t>(event.value)));
  } catch (const std::exception& error) {
    utilities::PrintLine(std::string("device VamMicRMS callback exception: ") + error.what());
  }
}

}  // namespace zelmar::addon
