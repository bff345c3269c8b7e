#include "addon/Methods/RegistrationMethods.h"

#include <cstdint>
#include <string>

#include "addon/PromiseWorker.h"

namespace zelmar::addon::methods {
namespace {

using device::command::Response;
using device::command::ResponsePtr;

constexpr char Category[] = "Data";
constexpr char Name[] = "IotCredentials";

ResponsePtr Read(Device& device) {
  constexpr int MaxAttempts = 5;
  for (int attempt = 1;; ++attempt) {
    ResponsePtr response = Await(device, &Device::ReadFile, Category, Name);
    if (response->Ok() || attempt == MaxAttempts) {
      return response;
    }
  }
}

bool IsMissingFile(const Response& response) {
  constexpr std::uint16_t CannotOpenStatus = 3;  // The device's own.
  return response.code == CannotOpenStatus && response.message == "Failed to open file for read.";
}

Settlement SettleRead(Napi::Env env, const Response& response) {
  if (response.Ok() || IsMissingFile(response)) {
    return Resolve(Napi::String::New(env, response.text));
  }
  return RejectWithError(env, "Failed to read registration info.", response, FailureReason(response));
}

ResponsePtr Write(Device& device, const std::string& text) {
  return text.empty() || text == "{}" ? Await(device, &Device::DeleteFile, Category, Name)
                                      : Await(device, &Device::WriteFile, Category, Name, text);
}

Settlement SettleWrite(Napi::Env env, const Response& response) {
  return response.Ok() ? Resolve(Napi::String::New(env, "success"))
                       : RejectWithError(env, "Failed to write registration info.", response, FailureReason(response));
}

// Any other value would replace the credentials by its name, such as "undefined".
std::string TextOf(const Napi::Value& value) {
  if (value.IsString()) {
    return value.As<Napi::String>();
  }
  // Node-API takes any view of an ArrayBuffer for a Buffer.
  if (value.IsTypedArray() && value.As<Napi::TypedArray>().TypedArrayType() == napi_uint8_array) {
    const auto bytes = value.As<Napi::Uint8Array>();
    return {bytes.Data(), bytes.Data() + bytes.ByteLength()};
  }
  throw Napi::TypeError::New(value.Env(), "The registration data must be a string or a Buffer.");
}

}  // namespace

Napi::Value ReadIotRegistration(const Napi::CallbackInfo& info, DeviceHandle& handle) {
  return QueueWork(info.Env(), handle, Read, SettleRead);
}

Napi::Value WriteIotRegistration(const Napi::CallbackInfo& info, DeviceHandle& handle) {
  return QueueWork(
      info.Env(), handle, [text = TextOf(info[0])](Device& device) { return Write(device, text); }, SettleWrite);
}

}  // namespace zelmar::addon::methods
