#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "Utilities/Text.h"
#include "addon/JsValues.h"
#include "addon/PromiseWorker.h"
#include "addon/PropertyValues.h"
#include "addon/WrappedDevice.h"
#include "support/addon/Control.h"

namespace zelmar::test {
namespace {

using addon::ReadInt32;
using addon::ReadString;
using device::command::MakeResponse;
using device::command::Response;
using device::command::ResponseCallback;
using device::command::ResponsePtr;

// Those of the device behind a device object, even one that has been closed.
device::DeviceEvents& EventsOf(Napi::Value object) {
  return addon::WrappedDevice::Unwrap(object.As<Napi::Object>())->Handle().Share()->Events();
}

// publishStatus(device, name, value)
const Control PublishStatus{
    "publishStatus", [](const Napi::CallbackInfo& info) {
      EventsOf(info[0]).status.Publish({.name = ReadString(info[1]), .value = info[2].ToNumber().Uint32Value()});
    }};

// publishConnection(device, id, status)
const Control PublishConnection{
    "publishConnection", [](const Napi::CallbackInfo& info) {
      EventsOf(info[0]).connection.Publish({.id = utilities::Utf8ToWide(ReadString(info[1])),
                                            .status = static_cast<device::connection::Status>(ReadInt32(info[2]))});
    }};

// settleRead(name, valueType, bigint, text): the promise of a read that the device has answered with that value.
Napi::Value SettleRead(const Napi::CallbackInfo& info) {
  const ResponsePtr response = MakeResponse("Success");
  bool lossless = false;
  response->SetInteger64(info[2].As<Napi::BigInt>().Int64Value(&lossless));
  response->valueType = static_cast<device::command::ResponseValueType>(ReadInt32(info[1]));
  response->text = ReadString(info[3]);
  return addon::QueueWork(
      info.Env(), [response] { return response; },
      [name = ReadString(info[0])](Napi::Env env, const Response& answer) {
        return addon::SettlePropertyRead(env, answer, name);
      });
}

// misbehave(onPool, ...steps): resolves with "<code> <message>" of a request that takes these steps, or just drops its
// callback.
Napi::Value Misbehave(const Napi::CallbackInfo& info) {
  std::vector<std::string> steps;
  for (std::size_t index = 1; index < info.Length(); ++index) {
    steps.push_back(ReadString(info[index]));
  }
  const auto request = [steps](const ResponseCallback& callback) {
    for (const std::string& step : steps) {
      if (step == "throw 42") {
        throw 42;
      }
      if (step == "throw") {
        throw std::runtime_error("thrown");
      }
      callback(MakeResponse("Success", step));
    }
  };
  const auto settle = [](Napi::Env env, const Response& response) {
    return addon::Resolve(Napi::String::New(env, std::to_string(response.code) + " " + response.message));
  };
  if (info[0].ToBoolean()) {
    return addon::QueueWork(
        info.Env(), [request] { return addon::AwaitResponse(request); }, settle);
  }
  return addon::QueueWorkOnAnswer(
      info.Env(), request, [](const Response&) {}, settle);
}

const Control SettleReadControl{"settleRead", SettleRead};
const Control MisbehaveControl{"misbehave", Misbehave};

}  // namespace
}  // namespace zelmar::test
