#include <nlohmann/json.hpp>

#include "Protocol/Mock/Defaults/DefaultData.h"
#include "Protocol/Mock/Defaults/DefaultStates.h"
#include "Protocol/Mock/Defaults/MockIdentity.h"
#include "Protocol/Mock/MockRandom.h"
#include "Utilities/Format.h"

namespace zelmar::protocol::channel {

using nlohmann::json;

bool DefaultVisk8State(json& document, const std::string& serialNumber, const std::string& firmwareVersion) {
  const json data = LoadDefaultData("Visk8");
  json& state = StateOf(document);
  document["serialNumber"] = state["serialNumber"] = serialNumber;
  document["firmwareVersion"] = state["firmwareVersion"] = FirmwareVersionOrDefault(firmwareVersion, data);
  KeepTextOr(state, "iotBlock", "{}");
  state.update(data.at("always"));
  return IsOperationalBuild(document);
}

bool DefaultGenericUvcState(json& document, const std::string& firmwareVersion) {
  const std::string name = "Mock camera";
  json& state = StateOf(document);
  for (const char* key : {"vid", "pid"}) {
    state[key] = utilities::Format("0x%04x", UnsignedRandomRange(0, 0xFFFF));
  }
  if (!firmwareVersion.empty()) {
    state["firmwareVersion"] = firmwareVersion;
  }
  document["friendlyName"] = name;
  document["serialNumber"] = state["serialNumber"] = GenerateMockSerialNumber() + "(" + name + ")";
  state.update(LoadDefaultData("GenericUvc").at("always"));
  return IsOperationalBuild(document);
}

}  // namespace zelmar::protocol::channel
