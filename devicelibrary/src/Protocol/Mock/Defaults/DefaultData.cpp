#include "Protocol/Mock/Defaults/DefaultData.h"

#include <nlohmann/json.hpp>

#include "Device/Firmware/Firmware.h"
#include "Embedded/MockDefaults.h"

namespace zelmar::protocol::channel {
namespace {

using device::firmware::BuildType;
using nlohmann::json;

constexpr int EqSegmentCount = 8;
constexpr int EqGainsPerSegment = 16;
constexpr int RpiDataStorageSize = 50;
constexpr int ZoneCount = 8;
constexpr int PointsPerZone = 8;

std::string Repeat(const std::string& item, int count, const std::string& separator) {
  std::string text = item;
  for (int i = 1; i < count; ++i) {
    text += separator + item;
  }
  return text;
}

BuildType BuildTypeOf(const json& document) {
  return device::firmware::BuildTypeNamed(document.value("buildType", ""));
}

json EmptyZone() {
  json zone = {{"bitShift", 0}, {"zonePriority", 0}, {"numberOfVertices", 0}};
  for (int point = 0; point < PointsPerZone; ++point) {
    zone["point" + std::to_string(point)] = {{"x", 0}, {"y", 0}, {"z", 0}};
  }
  return zone;
}

}  // namespace

std::string_view DefaultDataText(const std::string& name) { return embedded::MockDefaults(name + ".json").value(); }

json LoadDefaultData(const std::string& name) { return json::parse(DefaultDataText(name)); }

bool IsOperationalBuild(const json& document) {
  const BuildType buildType = BuildTypeOf(document);
  return buildType == BuildType::Release || buildType == BuildType::Development;
}

bool IsManufacturingBuild(const json& document) { return BuildTypeOf(document) == BuildType::Manufacturing; }

json& StateOf(json& document) { return document.emplace("state", json::object()).first.value(); }

void AddMissing(json& target, const json& values) {
  for (const auto& value : values.items()) {
    target.emplace(value.key(), value.value());
  }
}

void KeepTextOr(json& state, const std::string& key, const std::string& fallback) {
  state[key] = state.value(key, fallback);
}

std::string FirmwareVersionOrDefault(const std::string& firmwareVersion, const json& productData) {
  return firmwareVersion.empty() ? productData.at("defaultFirmwareVersion").get<std::string>() : firmwareVersion;
}

void SetDefaultMicrophoneEq(json& state) {
  for (int segment = 0; segment < EqSegmentCount; ++segment) {
    state["microphoneEq"]["segment" + std::to_string(segment)] = Repeat("0x0400", EqGainsPerSegment, ", ");
  }
}

void SetDefaultRpiDataStorage(json& state) {
  for (const char* key : {"rpiDataStorage1", "rpiDataStorage2"}) {
    state[key] = Repeat("00", RpiDataStorageSize, ",");
  }
}

void SetDefaultLedLevels(json& state) { state["ledLevel"] = LoadDefaultData("LedLevels"); }

void SetDefaultZoning(json& state) {
  json& zoning = state["zoning"];
  zoning.update(LoadDefaultData("Zoning"));
  for (int zone = 0; zone < ZoneCount; ++zone) {
    zoning["zoneDefinitionIndex" + std::to_string(zone)] = EmptyZone();
  }
}

}  // namespace zelmar::protocol::channel
