#include "addon/Emitters/WrappedDeviceStatusEmitter.h"

#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Utilities/Console.h"
#include "Utilities/Substrings.h"

namespace zelmar::addon {
namespace {

using device::configuration::StatusEvent;
using utilities::Contains;

struct NamedEvent {
  std::string name;
  std::variant<bool, std::string> payload;
};

using NamedEvents = std::vector<NamedEvent>;

NamedEvents FromPushedUsbStatus(const std::string& status) {
  if (!Contains(status, "connected")) {
    utilities::PrintLine("Unknown USB status: " + status);
    return {};
  }
  return {{"usb-connected", !Contains(status, "disconnected")}};
}

std::string ConfigResetPhase(const std::string& status) {
  if (Contains(status, "in progress.")) {
    return "in-progress";
  }
  return Contains(status, "completed.") ? "completed" : "unknown";
}

std::string MixerResponse(const std::string& status) {
  constexpr std::string_view Label = "MixerCfgResponse: ";
  const std::size_t start = status.find(Label);
  return start != std::string::npos ? status.substr(start + Label.size())
                                    : "{\"success\": false, \n\"errorMessage\": \"\"}";
}

NamedEvents Translate(const std::string& status) {
  // First, because the JSON text that follows the label holds free text, which may look like any other status.
  if (Contains(status, "MixerCfgResponse")) {
    return {{"mixer-cfg-response", MixerResponse(status)}};
  }
  if (status == "FastTrainInProgress" || status == "FastTrainFinished" || status == "LocationCalibrationFinished") {
    return {{"fast-calibration-in-progress", status == "FastTrainInProgress"}};
  }
  if (status == "usb-speed-reset-started" || status == "usb-speed-reset-finished") {
    return {{status, true}};
  }
  if (Contains(status, "USBConnected")) {
    return {{"usb-connected", true}};
  }
  if (Contains(status, "USBDisconnected")) {
    return {{"usb-disconnected", true}, {"usb-connected", false}};
  }
  if (Contains(status, "USB status: ")) {
    return FromPushedUsbStatus(status);
  }
  if (Contains(status, "SubwooferConnected") || Contains(status, "SubwooferDisconnected")) {
    return {{"subwoofer-connected", Contains(status, "SubwooferConnected")}};
  }
  if (Contains(status, "Config Data Reset:")) {
    return {{"config-reset", ConfigResetPhase(status)}};
  }
  return {};
}

}  // namespace

Napi::Function WrappedDeviceStatusEmitter::Init(Napi::Env env) { return DefineClass(env, ClassName, {}); }

WrappedDeviceStatusEmitter::WrappedDeviceStatusEmitter(const Napi::CallbackInfo& info)
    : ObjectWrap(info),
      DeviceEmitter(info, "Objects of type WrappedDeviceStatusEmitter can only be constructed by native code.") {
  Open(info, "WrappedDeviceStatusEmitterThreadSafeFunction:");
  Listen<StatusEvent>(GetDevice().Events().status, std::bind_front(&WrappedDeviceStatusEmitter::EmitStatusEvent, this));
}

void WrappedDeviceStatusEmitter::EmitStatusEvent(Napi::Env env, const StatusEvent& event) {
  utilities::PrintLine("Received event: " + event.name);
  for (const auto& [name, payload] : Translate(event.name)) {
    Emit(name, std::visit([env](const auto& value) { return Napi::Value::From(env, value); }, payload));
  }
}

}  // namespace zelmar::addon
