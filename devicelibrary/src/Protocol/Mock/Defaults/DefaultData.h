#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

// What the builders of default documents share. The values themselves are in the JSON files beside it, where a
// product's state comes in groups: "always", "operational" (release and development builds) and "manufacturing".
namespace zelmar::protocol::channel {

// The address of a bar that is not there.
inline constexpr char NoAddress[] = "000000000000";

// The file Defaults/<name>.json, as text and parsed.
std::string_view DefaultDataText(const std::string& name);
nlohmann::json LoadDefaultData(const std::string& name);

// By the document's "buildType".
bool IsOperationalBuild(const nlohmann::json& document);
bool IsManufacturingBuild(const nlohmann::json& document);

// The document's "state", made empty if it is missing.
nlohmann::json& StateOf(nlohmann::json& document);

// Copies those of the values that the target lacks.
void AddMissing(nlohmann::json& target, const nlohmann::json& values);

// Keeps the text under the key, or stores `fallback` if there is none. Throws if the key holds something else.
void KeepTextOr(nlohmann::json& state, const std::string& key, const std::string& fallback);

// The firmware version asked for, or else the product's "defaultFirmwareVersion".
std::string FirmwareVersionOrDefault(const std::string& firmwareVersion, const nlohmann::json& productData);

// Values that several products have.
void SetDefaultMicrophoneEq(nlohmann::json& state);
void SetDefaultRpiDataStorage(nlohmann::json& state);
void SetDefaultLedLevels(nlohmann::json& state);
void SetDefaultZoning(nlohmann::json& state);

}  // namespace zelmar::protocol::channel
