#include "Protocol/Mock/Rules/MixerRules.h"

#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "Protocol/Mock/StateKeys.h"
#include "Protocol/Packet/MixerMessages.h"
#include "Utilities/Console.h"
#include "Utilities/Json.h"
#include "Utilities/Substrings.h"

namespace zelmar::protocol::channel {
namespace {

using nlohmann::json;

constexpr int Indent = 2;

KeyPath DatabasePath() { return {"state", "mixerDb"}; }

json ReadDatabase(Mock& mock) { return utilities::ParseJson(mock.GetString(DatabasePath())); }

Outcome Refuse(const std::string& reason) {
  utilities::PrintLine(reason);
  return Outcome::Refused;
}

Outcome Answer(json answer) {
  answer["success"] = true;
  answer["error_Message"] = "";
  utilities::PrintLine("MixerCfgResponse: " + answer.dump(Indent));
  return Outcome::Confirmed;
}

// The profile lists every field of the schema. A mask names them in camel case, which cannot be turned back:
// "auxOut1Gain" is "aux_out_1_gain".
json::const_iterator FindParameter(const json& profile, const std::string& maskName) {
  auto parameter = profile.begin();
  while (parameter != profile.end() && WireNameToStateKey(parameter.key()) != WireNameToStateKey(maskName)) {
    ++parameter;
  }
  return parameter;
}

// Numbers are kept without their fraction.
std::optional<std::string> ParameterText(const json& value) {
  if (value.is_string()) {
    return value.get<std::string>();
  }
  if (value.is_number()) {
    return std::to_string(utilities::JsonInt32(value));
  }
  return std::nullopt;
}

Outcome GetProfile(Mock& mock, const std::string& endpoint) {
  json profile{{"endpoint_name", endpoint}};
  profile.update(ReadDatabase(mock).value(endpoint, json::object()));
  return Answer({{"profile", std::move(profile)}});
}

Outcome SetProfile(Mock& mock, const std::string& endpoint, const json& profile, const std::string& mask) {
  json database = ReadDatabase(mock);
  for (const std::string& maskName : utilities::Split(mask, ',')) {
    if (maskName.empty()) {
      continue;
    }
    const auto parameter = FindParameter(profile, maskName);
    if (parameter == profile.end()) {
      return Refuse("Updated param: " + CamelToSnake(maskName) + " not found in request JSON");
    }
    const std::optional<std::string> text = ParameterText(*parameter);
    if (!text) {
      return Refuse("Unknown param type for: " + parameter.key());
    }
    database[endpoint][parameter.key()] = *text;
  }
  mock.SetString(DatabasePath(), database.dump(Indent));
  return Answer(json::object());
}

}  // namespace

Outcome ApplyMixerRequest(const PropertyRequest& request) {
  const std::optional<std::string> text = MixerCfgRequestProtobufToJson(request.packet.payload);
  if (!text) {
    return Refuse("Failed to translate request for mixer cfg");
  }
  const json message = json::parse(*text);
  const json& operation = message.at("op");
  const json& profile = message.at("qry_AudioProfile");
  const auto endpoint = profile.at("endpoint_name").get<std::string>();

  if (operation == "GET") {
    return GetProfile(request.mock, endpoint);
  }
  if (operation == "SET") {
    return SetProfile(request.mock, endpoint, profile, message.at("update_mask").get<std::string>());
  }
  return Refuse("Unknown mixer op: " + operation.dump());
}

}  // namespace zelmar::protocol::channel
