#include "addon/Emitters/WrappedFirmwareLoad.h"

#include <chrono>
#include <cstdint>
#include <utility>

#include "Utilities/Exceptions.h"
#include "Utilities/ScopeExit.h"

namespace zelmar::addon {
namespace {

constexpr std::chrono::seconds PauseAfterLoad{1};

}  // namespace

Napi::Function WrappedFirmwareLoad::Init(Napi::Env env) {
  return DefineClass(env, ClassName, {InstanceMethod<&WrappedFirmwareLoad::Cancel>("cancel")});
}

WrappedFirmwareLoad::WrappedFirmwareLoad(const Napi::CallbackInfo& info)
    : ObjectWrap(info),
      DeviceEmitter(info,
                    "Objects of type ZelmarFirmwareLoad can only be constructed by native code using a device handle, "
                    "a Buffer, and two booleans.") {
  Open(info, "FirmwareLoadThreadSafeFunction:");
  const auto image = info[1].As<Napi::Buffer<std::uint8_t>>();

  // Claimed here, so that of two loads the first wins, and a cancel that follows at once finds it.
  utilities::Job load = GetDevice().PrepareFirmwareLoad({
      .image = utilities::Share(utilities::ToBytes(utilities::ByteView(image.Data(), image.Length()))),
      .resetAfterLoad = info[2].As<Napi::Boolean>(),
      .fullErase = info[3].As<Napi::Boolean>(),
      .listener = [this](const LoadEvent& event) { Post([this, event](Napi::Env env) { OnEvent(env, event); }); },
  });
  holdsDevice_ = static_cast<bool>(load);
  thread_ = std::thread(&WrappedFirmwareLoad::RunLoad, this, std::move(load));
}

Napi::Value WrappedFirmwareLoad::Cancel(const Napi::CallbackInfo& info) {
  if (IsOpen() && holdsDevice_) {
    GetDevice().CancelFirmwareLoad();
  }
  return info.Env().Null();
}

// The load has ended by now, of itself or with the device's shutdown.
void WrappedFirmwareLoad::OnClose() {
  closed_.Raise();
  thread_.join();
}

void WrappedFirmwareLoad::RunLoad(utilities::Job load) {
  utilities::RunGuarded(std::move(load));
  holdsDevice_ = false;
  utilities::RunGuarded([this] {
    closed_.PauseUnlessRaised(PauseAfterLoad);
    Post([this](Napi::Env env) { Finish(env); });
  });
}

void WrappedFirmwareLoad::OnEvent(Napi::Env env, const LoadEvent& event) {
  if (finalEvent_) {
    return;
  }
  if (device::firmware::IsFinal(event)) {
    finalEvent_ = event;
  } else {
    EmitData(env, event);
  }
}

void WrappedFirmwareLoad::Finish(Napi::Env env) {
  const utilities::ScopeExit close([this] { Close(); });
  if (finalEvent_) {
    EmitData(env, *finalEvent_);
  }
}

void WrappedFirmwareLoad::EmitData(Napi::Env env, const LoadEvent& event) {
  Napi::Object payload = Napi::Object::New(env);
  payload.Set("message", event.message);
  payload.Set("phase", event.state);
  payload.Set("progress", event.percent);
  Emit("data", payload);
}

}  // namespace zelmar::addon
