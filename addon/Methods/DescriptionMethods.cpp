#include "addon/Methods/DescriptionMethods.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "Utilities/Text.h"
#include "addon/JsValues.h"

namespace zelmar::addon::methods {
namespace {

using device::HardwareComponent;
using device::HardwareModel;
using device::command::CommandDescriptor;

struct ModelDescription {
  HardwareModel model{};
  const char* name = "";
  const char* identifierType = "";
};

constexpr ModelDescription Models[] = {
    {HardwareModel::Qorb5, "QORB5", "serialNumber"},
    {HardwareModel::Qorb7ConnectModule, "Trellin", "macAddress"},
    {HardwareModel::Qorb9ConnectModule, "Trellin2", "serialNumber"},
    {HardwareModel::QorbBar, "Bar", "macAddress"},
    {HardwareModel::Camera, "VISK8", "serialNumber"},
    {HardwareModel::VexaHub, "VEXA_SystemHub", "serialNumber"},
    {HardwareModel::VexaBar, "VEXA_AudioBar", "serialNumber"},
    {HardwareModel::VexaPod, "VEXA_MicPod", "serialNumber"},
    {HardwareModel::VexaSubwoofer, "VEXA_Subwoofer", "serialNumber"},
};

ModelDescription DescribeModel(HardwareModel model) {
  const auto* row = std::ranges::find(Models, model, &ModelDescription::model);
  return row != std::end(Models) ? *row : ModelDescription{};
}

Napi::Object DescribeComponent(Napi::Env env, const HardwareComponent& component) {
  const ModelDescription model = DescribeModel(component.model);
  const std::string identifier = utilities::ToUpperAscii(utilities::WideToUtf8(component.identifier));

  const Napi::Object entry = Napi::Object::New(env);
  entry.Set("hardwareIdentifier", identifier);
  entry.Set("hardwareIdentifierType", model.identifierType);
  entry.Set("hardwareType", model.name);
  entry.Set("deviceId", 0);
  entry.Set("model", model.name);
  entry.Set(model.identifierType, identifier);
  if (static_cast<std::int8_t>(component.portNumber) > 0) {
    entry.Set("portNumber", component.portNumber);
  }
  return entry;
}

Napi::Object DescribeCommand(Napi::Env env, const CommandDescriptor& command) {
  const Napi::Object entry = Napi::Object::New(env);
  if (command.writable) {
    entry.Set("min", command.min);
    entry.Set("max", command.max);
    entry.Set("step", command.step);
  }
  if (!command.valueTexts.empty()) {
    const Napi::Object texts = Napi::Object::New(env);
    for (const auto& [code, text] : command.valueTexts) {
      texts.Set(std::uint32_t{code}, text);
    }
    entry.Set("valuemap", texts);
  }
  entry.Set("readable", command.readable);
  entry.Set("writable", command.writable);
  entry.Set("readonly", !command.writable);
  entry.Set("writeonly", !command.readable);
  entry.Set("commandname", command.name);
  return entry;
}

}  // namespace

Napi::Value GetDeviceId(const Napi::CallbackInfo& info, Device& device) {
  return Napi::String::New(info.Env(), utilities::WideToUtf8(device.GetDeviceId()));
}

Napi::Value GetDeviceType(const Napi::CallbackInfo& info, Device& device) {
  return Napi::String::New(info.Env(), device.GetDeviceType());
}

Napi::Value GetFirmwareBuildType(const Napi::CallbackInfo& info, Device& device) {
  return Napi::String::New(info.Env(), device.GetFirmwareBuildTypeName());
}

Napi::Value GetFirmwareVersion(const Napi::CallbackInfo& info, Device& device) {
  return Napi::String::New(info.Env(), device.GetFirmwareVersion());
}

Napi::Value GetGenericCameraInfo(const Napi::CallbackInfo& info, Device& device) {
  return ParseJson(info.Env(), device.GetGenericCameraInfo());
}

Napi::Value GetHardware(const Napi::CallbackInfo& info, Device& device) {
  std::vector<HardwareComponent> components = device.GetHardwareComponents();
  std::erase_if(components, [](const HardwareComponent& component) { return component.identifier.empty(); });
  return MakeArray(info.Env(), components,
                   [&info](const HardwareComponent& component) { return DescribeComponent(info.Env(), component); });
}

Napi::Value GetCommands(const Napi::CallbackInfo& info, Device& device) {
  const Napi::Object commands = Napi::Object::New(info.Env());
  for (const CommandDescriptor& command : device.GetCommands()) {
    commands.Set(command.name, DescribeCommand(info.Env(), command));
  }
  return commands;
}

Napi::Value HasCommand(const Napi::CallbackInfo& info, Device& device) {
  if (info.Length() != 1 || !info[0].IsString()) {
    return TypeErrorResult(info.Env(),
                           "HasCommand expects a single argument to be a string representing the command name.");
  }
  return Napi::Boolean::New(info.Env(), device.HasCommand(ReadString(info[0])));
}

}  // namespace zelmar::addon::methods
