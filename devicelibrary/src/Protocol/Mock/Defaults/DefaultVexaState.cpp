#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "Protocol/Mock/Defaults/DefaultData.h"
#include "Protocol/Mock/Defaults/DefaultStates.h"
#include "Protocol/Mock/Defaults/MockDeviceStatus.h"
#include "Protocol/Mock/Defaults/MockIdentity.h"
#include "Protocol/Mock/DynamicProperties.h"
#include "Protocol/Mock/MockDocument.h"
#include "Protocol/Mock/VexaCounts.h"

namespace zelmar::protocol::channel {
namespace {

using nlohmann::json;

constexpr char NoSerialNumber[] = "000000000000000";

// A kind of component that plugs into the hub. Its "deviceId" is its port.
struct ComponentKind {
  const char* model;
  const char* keyPrefix;
  int firstPort;
  int maxCount;

  bool Describes(const json& listed) const {
    const json port = listed.value("portNumber", json());
    return MockDocumentGetString({"model"}, listed) == model ||
           (port.is_number() && port >= firstPort && port < firstPort + maxCount);
  }

  // The status has one bit for each port, from port 1 upwards.
  unsigned PresenceBits(int count) const { return ((1U << count) - 1) << (firstPort - 1); }
};

constexpr ComponentKind AudioBar{.model = "VEXA_AudioBar", .keyPrefix = "VEXAAudioBar", .firstPort = 1, .maxCount = 4};
constexpr ComponentKind MicPod{.model = "VEXA_MicPod", .keyPrefix = "VEXAMicPod", .firstPort = 5, .maxCount = 2};
constexpr ComponentKind Subwoofer{.model = "VEXA_Subwoofer", .keyPrefix = "Subwoofer", .firstPort = 7, .maxCount = 1};

struct Components {
  int bars = 0;
  int pods = 0;
  std::optional<json> subwoofer;  // Its element of "hardwareComponents".
};

Components FindListedComponents(const json& document) {
  Components found;
  if (MockDocumentExists({"hardwareComponents"}, document) != ValueKind::Array) {
    return found;
  }
  for (const json& listed : document.at("hardwareComponents")) {
    if (!listed.is_object()) {
      continue;
    }
    if (Subwoofer.Describes(listed)) {
      found.subwoofer.emplace(listed);
    }
    if (AudioBar.Describes(listed)) {
      ++found.bars;
    } else if (MicPod.Describes(listed)) {
      ++found.pods;
    }
  }
  return found;
}

// The counts decide; where one is 0, the components already listed do. Without a hub there is room for only one.
Components ChooseComponents(const VexaCounts& counts, const json& document) {
  const bool noHub = counts.hubs == 0;
  Components chosen = FindListedComponents(document);
  if (counts.bars != 0) {
    chosen.bars = noHub ? std::min(counts.bars, 1) : counts.bars;
  }
  if (counts.pods != 0) {
    chosen.pods = counts.pods;
  }
  if (noHub && chosen.pods > 1) {
    chosen.pods = chosen.bars > 0 ? 0 : 1;
  }
  chosen.bars = std::clamp(chosen.bars, 0, AudioBar.maxCount);
  chosen.pods = std::clamp(chosen.pods, 0, MicPod.maxCount);
  return chosen;
}

// The element of "hardwareComponents" for a component's document.
json ListEntry(const json& component) {
  json entry;
  for (const char* key : {"model", "portNumber", "deviceId", "serialNumber"}) {
    entry[key] = component.value(key, json());
  }
  for (const char* key : {"serialNumber", "boardSerialNumber", "macAddress"}) {
    entry["state"][key] = component.at("state").at(key);
  }
  return entry;
}

// Gives the component its port, its own document within the hub's, and its slot in the hub's state.
void PlugIn(json& hub, const std::string& key, int port, json component) {
  component["portNumber"] = component["deviceId"] = port;
  StateOf(hub)[key] = component.at("serialNumber");
  hub[key] = std::move(component);
}

const char* ActiveBootImage(const json& document) { return IsManufacturingBuild(document) ? "F5" : "F2"; }

void DefaultVexaIdentity(json& document, const std::string& serialNumber, const std::string& firmwareVersion) {
  json& state = StateOf(document);
  if (IsManufacturingBuild(document)) {
    state["serialNumber"] = state["boardSerialNumber"] = NoSerialNumber;
    state["macAddress"] = NoAddress;
  } else {
    state["serialNumber"] = serialNumber == NoSerialNumber ? GenerateMockSerialNumber() : serialNumber;
    state["boardSerialNumber"] = GenerateMockSerialNumber();
    state["macAddress"] = GenerateMockBoxAddress();
  }
  document["serialNumber"] = state["serialNumber"];
  document["firmwareVersion"] = state["firmwareVersion"] =
      FirmwareVersionOrDefault(firmwareVersion, LoadDefaultData("VexaComponents"));
}

void DefaultVexaHubComponentState(json& document, const std::string& serialNumber, const std::string& firmwareVersion) {
  DefaultVexaIdentity(document, serialNumber, firmwareVersion);
  DefaultDynamicProperties("VEXA_SystemHub", document);
  StateOf(document).update(LoadDefaultData("VexaComponents").at("hub"));
  document["hardwareComponents"].push_back(
      json{{"model", "VEXA_SystemHub"}, {"serialNumber", document.at("serialNumber")}});
}

void SetBarOrPodState(const ComponentKind& kind, json& component, const std::string& firmwareVersion) {
  const json data = LoadDefaultData("VexaComponents");
  component["model"] = kind.model;
  DefaultDynamicProperties(kind.model, component);

  json& state = StateOf(component);
  state["activeBootImage"] = ActiveBootImage(component);
  state["firmwareVersion"] = FirmwareVersionOrDefault(firmwareVersion, data);
  state.update(data.at("barOrPod"));
  if (&kind == &AudioBar) {
    SetDefaultLedLevels(state);
  }
}

// Without a hub, the document is the component's own.
void BecomeBarOrPod(const ComponentKind& kind, json& document, const std::string& serialNumber,
                    const std::string& firmwareVersion) {
  DefaultVexaIdentity(document, serialNumber, firmwareVersion);
  SetBarOrPodState(kind, document, firmwareVersion);
  document["hardwareComponents"].push_back(ListEntry(document));
}

void AddBarOrPod(const ComponentKind& kind, int index, json& hub, const std::string& firmwareVersion) {
  json component = {{"type", kind.model}, {"buildType", hub.at("buildType")}};
  DefaultVexaIdentity(component, NoSerialNumber, /*firmwareVersion=*/"");
  SetBarOrPodState(kind, component, firmwareVersion);

  const std::string key = kind.keyPrefix + std::to_string(index);
  PlugIn(hub, key, kind.firstPort + index, std::move(component));
  hub["hardwareComponents"].push_back(ListEntry(hub.at(key)));
}

// The subwoofer keeps whatever identity it is listed with.
void AddSubwoofer(const json& listed, json& hub) {
  json subwoofer = {{"buildType", hub.at("buildType")}, {"model", Subwoofer.model}};
  json& state = StateOf(subwoofer);
  if (MockDocumentExists({"state"}, listed) == ValueKind::Object) {
    state = listed.at("state");
  }
  const std::string serialNumber = MockDocumentGetString({"serialNumber"}, listed);
  subwoofer["serialNumber"] = state["serialNumber"] = serialNumber.empty() ? GenerateMockSerialNumber() : serialNumber;
  AddMissing(state, {{"boardSerialNumber", GenerateMockSerialNumber()}, {"macAddress", GenerateMockBoxAddress()}});
  PlugIn(hub, Subwoofer.keyPrefix, Subwoofer.firstPort, std::move(subwoofer));

  json& components = hub["hardwareComponents"];
  const auto isOnItsPort = [](const json& component) {
    return component.is_object() && component.value("portNumber", json()) == Subwoofer.firstPort;
  };
  if (std::none_of(components.begin(), components.end(), isOnItsPort)) {
    components.push_back(ListEntry(hub.at(Subwoofer.keyPrefix)));
  }
}

// The hub keeps both mixer settings as text, with the members in the order of our data files.
std::string MixerText(const std::string& name) { return nlohmann::ordered_json::parse(DefaultDataText(name)).dump(); }

std::string MixerDatabaseText() {
  std::string text = MixerText("VexaMixerDatabase");
  for (std::size_t colon = text.find(":\""); colon != std::string::npos; colon = text.find(":\"", colon)) {
    text.insert(colon + 1, 1, ' ');
  }
  return text;
}

// False for a build type that VEXA does not have.
bool SetSystemState(json& document) {
  const json data = LoadDefaultData("VexaSystem");
  json& state = StateOf(document);
  state["activeBootImage"] = ActiveBootImage(document);
  KeepTextOr(state, "iotBlock", "{}");
  state["mixerDb"] = MixerDatabaseText();
  state["mixer-engine"] = MixerText("VexaMixerEngine");
  state.update(data.at("always"));

  if (IsOperationalBuild(document)) {
    state.update(data.at("operational"));
    AddMissing(state, LoadDefaultData("VexaGeometry"));
    SetDefaultMicrophoneEq(state);
    SetDefaultRpiDataStorage(state);
    SetDefaultZoning(state);
  } else if (IsManufacturingBuild(document)) {
    state.update(data.at("manufacturing"));
    SetDefaultLedLevels(state);
  } else {
    return false;
  }
  return true;
}

void MarkPresent(const Components& components, json& document) {
  constexpr std::size_t PresenceByte = 10;
  DeviceStatusBytes status = ReadMockDeviceStatus(document);
  status[PresenceByte] |=
      static_cast<std::uint8_t>(AudioBar.PresenceBits(components.bars) | MicPod.PresenceBits(components.pods) |
                                Subwoofer.PresenceBits(components.subwoofer ? 1 : 0));
  WriteMockDeviceStatus(status, document);
}

}  // namespace

bool DefaultVexaSystemState(json& document, const std::string& serialNumber, const std::string& firmwareVersion) {
  const VexaCounts counts = VexaCounts::Of(document);
  if (counts.hubs > 0) {
    DefaultVexaHubComponentState(document, serialNumber, firmwareVersion);
  }

  const Components components = ChooseComponents(counts, document);
  const auto build = [&](const ComponentKind& kind, int count) {
    for (int index = 0; index < count; ++index) {
      if (counts.hubs == 0) {
        BecomeBarOrPod(kind, document, serialNumber, firmwareVersion);
      } else {
        AddBarOrPod(kind, index, document, firmwareVersion);
      }
    }
  };
  build(AudioBar, components.bars);
  build(MicPod, components.pods);

  if (!SetSystemState(document)) {
    return false;
  }
  if (components.subwoofer) {
    AddSubwoofer(*components.subwoofer, document);
  }
  MarkPresent(components, document);
  return true;
}

}  // namespace zelmar::protocol::channel
