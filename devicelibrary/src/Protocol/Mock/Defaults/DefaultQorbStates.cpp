#include <nlohmann/json.hpp>

#include "Protocol/Mock/Defaults/DefaultData.h"
#include "Protocol/Mock/Defaults/DefaultStates.h"
#include "Protocol/Mock/Defaults/MockIdentity.h"
#include "Protocol/Mock/DynamicProperties.h"

namespace zelmar::protocol::channel {
namespace {

using nlohmann::json;

// The Trellin module and its one or two bars.
json ListComponents(const json& state) {
  const auto bar = [&](const char* addressKey, int port) {
    return json{{"deviceId", 0}, {"macAddress", state.at(addressKey)}, {"model", "Bar"}, {"portNumber", port}};
  };
  json components = json::array();
  components.push_back({{"deviceId", 0}, {"macAddress", state.at("boxAddress")}, {"model", "Trellin"}});
  components.push_back(bar("barAddressPrimary", 1));
  if (state.at("barAddressSecondary") != NoAddress) {
    components.push_back(bar("barAddressSecondary", 2));
  }
  return components;
}

void SetOperationalQorb9State(json& state, const json& data, const std::string& type) {
  KeepTextOr(state, "iotBlock", "{}");
  KeepTextOr(state, "barAddressPrimary", GenerateMockBoxAddress());
  KeepTextOr(state, "barAddressSecondary", GenerateMockBoxAddress());
  state.update(data.at("operational"));
  SetDefaultRpiDataStorage(state);
  SetDefaultZoning(state);

  const json& model = data.at("models").at(type == "qorb9" ? "qorb9" : "qorb7s");
  state.update(model.at("operational"), /*merge_objects=*/true);
  AddMissing(state, model.at("unlessPresent"));
  AddMissing(state, data.at("unlessPresent"));
  AddMissing(state["geometryInfo"], data.at("geometryInfoUnlessPresent"));
}

}  // namespace

bool DefaultQorb5State(json& document, const std::string& serialNumber, const std::string& firmwareVersion) {
  const json data = LoadDefaultData("Qorb5");
  json& state = StateOf(document);
  document["serialNumber"] = state["serialNumber"] = serialNumber;
  state["firmwareVersion"] = FirmwareVersionOrDefault(firmwareVersion, data);
  KeepTextOr(state, "iotBlock", "{}");
  state.update(data.at("always"));
  DefaultDynamicProperties("qorb5", document);

  if (IsOperationalBuild(document)) {
    state.update(data.at("operational"));
  } else if (IsManufacturingBuild(document)) {
    state.update(data.at("manufacturing"));
  } else {
    return false;
  }
  return true;
}

bool DefaultQorb7State(json& document, const std::string& boxAddress, const std::string& firmwareVersion) {
  const json data = LoadDefaultData("Qorb7");
  json& state = StateOf(document);
  state.update(data.at("always"));
  if (!IsOperationalBuild(document)) {
    return false;
  }

  // Development builds add 100 to the major version.
  const bool marked = firmwareVersion.empty() && document.at("buildType") == "development";
  document["firmwareVersion"] = state["firmwareVersion"] =
      (marked ? "10" : "") + FirmwareVersionOrDefault(firmwareVersion, data);

  const auto type = document.at("type").get<std::string>();
  document["boxAddress"] = state["boxAddress"] = boxAddress;
  state["barAddressPrimary"] = GenerateMockBoxAddress();
  state["barAddressSecondary"] = type == "dual-qorb" ? GenerateMockBoxAddress() : NoAddress;
  KeepTextOr(state, "iotBlock", "{}");
  state.update(data.at("operational"));
  DefaultDynamicProperties(type, document);
  document["hardwareComponents"] = ListComponents(state);
  return true;
}

bool DefaultQorb9State(json& document, const std::string& serialNumber, const std::string& firmwareVersion) {
  const json data = LoadDefaultData("Qorb9");
  const auto type = document.at("type").get<std::string>();
  json& state = StateOf(document);
  document["serialNumber"] = state["serialNumber"] = serialNumber;
  state["firmwareVersion"] = FirmwareVersionOrDefault(firmwareVersion, data);
  KeepTextOr(state, "boxAddress", GenerateMockBoxAddress());
  state.update(data.at("always"));
  SetDefaultMicrophoneEq(state);
  DefaultDynamicProperties(type, document);

  if (IsOperationalBuild(document)) {
    SetOperationalQorb9State(state, data, type);
    document["hardwareComponents"] = ListComponents(state);
  } else if (IsManufacturingBuild(document)) {
    state.update(data.at("manufacturing"));
    SetDefaultLedLevels(state);
  } else {
    return false;
  }
  return true;
}

}  // namespace zelmar::protocol::channel
