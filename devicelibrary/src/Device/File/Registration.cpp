#include "Device/File/Registration.h"
#include "Utilities/Json.h"

#include <nlohmann/json.hpp>

namespace zelmar::device::file {
namespace {

constexpr char DeviceId[] = "deviceId";
constexpr char AccessKey[] = "accessKey";

// False when the member is of another kind.
bool ReadMember(const nlohmann::json& document, const char* name, std::optional<std::string>& value) {
  const auto member = document.find(name);
  if (member == document.end()) {
    return true;
  }
  if (member->is_string()) {
    value = member->get<std::string>();
  }
  return value.has_value();
}

}  // namespace

std::optional<Registration> ParseRegistration(const std::string& text) {
  const auto document = utilities::TryParseJson(text);
  Registration registration;
  const bool valid =
      ReadMember(document, DeviceId, registration.deviceId) && ReadMember(document, AccessKey, registration.accessKey);
  return valid ? std::optional(registration) : std::nullopt;
}

command::ResponsePtr MakeBadRegistrationResponse() {
  return command::MakeResponse("ErrorUnknownArgument", "'accessKey' and 'deviceId' must be strings.");
}

std::string KeyPairJson(const std::string& deviceId, const std::string& accessKey) {
  return nlohmann::json{{AccessKey, accessKey}, {DeviceId, deviceId}}.dump(2);
}

}  // namespace zelmar::device::file
