#include "addon/Methods/AudioMethods.h"

#include <chrono>

#include "Platform/Clock.h"
#include "addon/Emitters/WrappedFastCalibrate.h"
#include "addon/Emitters/WrappedTestTonePlayback.h"
#include "addon/PromiseWorker.h"

namespace zelmar::addon::methods {
namespace {

using device::command::Response;

constexpr std::chrono::milliseconds PauseAfterCalibration{1500};

void PauseAfter(const Response& response) {
  // An application that is closing down is not kept waiting.
  if (response.status != "ErrorNoActiveConnection") {
    platform::Sleep(PauseAfterCalibration);
  }
}

Settlement SettleCalibration(Napi::Env env, const Response& response) {
  return response.Ok() ? Resolve(env.Null())
                       : RejectWithError(env, "FastCalibrate failed.", response, FailureReason(response));
}

}  // namespace

Napi::Value PlayTestTone(const Napi::CallbackInfo& info, DeviceHandle& handle) {
  return handle.NewInstance<WrappedTestTonePlayback>(info.Env()).Value();
}

Napi::Value FastCalibrate(const Napi::CallbackInfo& info, DeviceHandle& handle) {
  if (!handle.IsOpen()) {
    return QueueWork(info.Env(), device::command::MakeNoConnectionResponse, SettleCalibration);
  }
  return QueueWorkOnAnswer(
      info.Env(), [&handle](const auto& callback) { handle.Get().FastCalibrate(callback); }, PauseAfter,
      SettleCalibration);
}

Napi::Value FastCalibrateWithStatus(const Napi::CallbackInfo& info, DeviceHandle& handle) {
  return handle.NewInstance<WrappedFastCalibrate>(info.Env()).Value();
}

}  // namespace zelmar::addon::methods
