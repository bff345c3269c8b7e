#pragma once

#include <optional>
#include <string>

#include "Device/Command/Response.h"

namespace zelmar::device::file {

// The members that a registration text has. One that is not a JSON object has none.
struct Registration {
  std::optional<std::string> deviceId;
  std::optional<std::string> accessKey;
};

// Nothing when a member is there but is not a string. MakeBadRegistrationResponse is the answer to that.
std::optional<Registration> ParseRegistration(const std::string& text);
command::ResponsePtr MakeBadRegistrationResponse();

// Throws a std::exception unless both are UTF-8.
std::string KeyPairJson(const std::string& deviceId, const std::string& accessKey);

}  // namespace zelmar::device::file
