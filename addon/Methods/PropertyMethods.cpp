#include "addon/Methods/PropertyMethods.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "Utilities/ByteWriter.h"
#include "addon/JsValues.h"
#include "addon/PromiseWorker.h"
#include "addon/PropertyValues.h"

namespace zelmar::addon::methods {
namespace {

using device::command::Response;

constexpr std::array<std::string_view, 5> EmmcPartitions{"SecBoot", "App1", "App2", "Mfg", "Recovery"};

constexpr char WrongValueType[] =
    "SetProperty expects the second argument to be either a string, a integer, an array of integers representing the "
    "desired value, or an NodeJS Date Object.";

template <typename Member, typename Argument>
Napi::Promise QueueRead(Napi::Env env, DeviceHandle& handle, Member read, const std::string& name, Argument argument) {
  return QueueWork(
      env, handle, [=](Device& device) { return Await(device, read, name, argument); },
      [name](Napi::Env settling, const Response& response) { return SettlePropertyRead(settling, response, name); });
}

Settlement SettleWrite(Napi::Env env, const Response& response) {
  if (response.Ok()) {
    return Resolve(Napi::String::New(env, "success"));
  }
  return RejectWithError(env, "Failed to set value.", response, response.detail + ": " + FailureReason(response));
}

template <typename Member, typename Value>
Napi::Promise QueueWrite(Napi::Env env, DeviceHandle& handle, Member write, const std::string& name, Value value) {
  return QueueWork(
      env, handle, [=](Device& device) { return Await(device, write, name, value); }, SettleWrite);
}

// What is wrong with the arguments of a write, as far as `set` and `setStr` agree. Empty if nothing is.
std::string CheckNameAndCount(const Napi::CallbackInfo& info, const std::string& method) {
  const std::string expectation = method + " expects the first argument to be a string representing the property name";
  if (info.Length() != 2) {
    return expectation + " and the second argument to represent the desired value.";
  }
  return info[0].IsString() ? "" : expectation + ".";
}

bool IsValidDate(Napi::Value value) { return value.IsDate() && !std::isnan(value.As<Napi::Date>().ValueOf()); }

// The bytes of the milliseconds since 1970, the most significant first.
std::vector<int> ReadDate(Napi::Date date) {
  const utilities::Bytes bytes = utilities::ByteWriter().I64Be(static_cast<std::int64_t>(date.ValueOf())).Take();
  return {bytes.begin(), bytes.end()};
}

std::vector<int> ReadNumbers(Napi::Array array) {
  std::vector<int> numbers;
  for (std::uint32_t index = 0, length = array.Length(); index < length; ++index) {
    numbers.push_back(ReadInt32(array.Get(index)));
  }
  return numbers;
}

Napi::Value SetByType(Napi::Env env, DeviceHandle& handle, const std::string& name, Napi::Value value) {
  if (value.IsString()) {
    return QueueWrite(env, handle, &Device::SetPropertyByValueName, name, ReadString(value));
  }
  if (value.IsNumber()) {
    return QueueWrite(env, handle, &Device::SetPropertyValue, name, ReadInt32(value));
  }
  if (value.IsArray()) {
    return QueueWrite(env, handle, &Device::SetProperty, name, ReadNumbers(value.As<Napi::Array>()));
  }
  if (IsValidDate(value)) {
    return QueueWrite(env, handle, &Device::SetProperty, name, ReadDate(value.As<Napi::Date>()));
  }
  return TypeErrorResult(env, WrongValueType);
}

}  // namespace

Napi::Value Get(const Napi::CallbackInfo& info, DeviceHandle& handle) {
  if (info.Length() != 1 || !info[0].IsString()) {
    throw Napi::TypeError::New(
        info.Env(), "GetProperty expects one string argument for the name of the property. Instead received: " +
                        std::to_string(info.Length()) + " arguments.");
  }
  return QueueRead(info.Env(), handle, &Device::GetProperty, ReadString(info[0]), std::vector<int>{});
}

Napi::Value GetFirmwareVersionEmmc(const Napi::CallbackInfo& info, DeviceHandle& handle) {
  if (info.Length() != 1 || !info[0].IsString()) {
    throw Napi::TypeError::New(info.Env(), "getFirmwareVersionEmmc expects one string partition name.");
  }
  const std::string partition = ReadString(info[0]);
  if (std::ranges::find(EmmcPartitions, partition) == EmmcPartitions.end()) {
    throw Napi::TypeError::New(info.Env(),
                               "Unsupported firmware eMMC partition. Expected SecBoot, App1, App2, Mfg, or Recovery.");
  }
  return QueueRead(info.Env(), handle, &Device::GetPropertyByValueName, "firmware_version_emmc", partition);
}

Napi::Value GetVoiceLiftBarPosition(const Napi::CallbackInfo& info, DeviceHandle& handle) {
  if (info.Length() != 1 || !info[0].IsNumber()) {
    throw Napi::TypeError::New(info.Env(), "getVoiceLiftBarPosition expects one integer bar ID from 0 to 5.");
  }
  return QueueRead(info.Env(), handle, &Device::GetProperty, "vl_pos_override", std::vector<int>{ReadInt32(info[0])});
}

Napi::Value Set(const Napi::CallbackInfo& info, DeviceHandle& handle) {
  if (const std::string problem = CheckNameAndCount(info, "SetProperty"); !problem.empty()) {
    return TypeErrorResult(info.Env(), problem);
  }
  try {
    return SetByType(info.Env(), handle, ReadString(info[0]), info[1]);
  } catch (const std::exception& error) {
    throw Napi::Error::New(info.Env(), std::string("SetPropertyWorker value setting error: ") + error.what());
  }
}

Napi::Value SetStr(const Napi::CallbackInfo& info, DeviceHandle& handle) {
  if (const std::string problem = CheckNameAndCount(info, "SetPropertyStr"); !problem.empty()) {
    return TypeErrorResult(info.Env(), problem);
  }
  if (!info[1].IsString()) {
    return TypeErrorResult(info.Env(), WrongValueType);
  }
  try {
    return QueueWrite(info.Env(), handle, &Device::SetPropertyString, ReadString(info[0]), ReadString(info[1]));
  } catch (const std::exception& error) {
    throw Napi::Error::New(info.Env(), std::string("SetPropertyStrWorker value setting error: ") + error.what());
  }
}

Napi::Value SetSystemUsbSpeed(const Napi::CallbackInfo& info, DeviceHandle& handle) {
  try {
    // The property counts its modes from one less than the speeds.
    const auto mode = static_cast<int>(std::int64_t{ReadInt32(info[0])} - 1);
    return QueueWrite(info.Env(), handle, &Device::SetPropertyValue, "usb_speed_mode", mode);
  } catch (const std::exception& error) {
    throw MakeSettingError(info, "SetUsbSpeedWorker", error);
  }
}

}  // namespace zelmar::addon::methods
