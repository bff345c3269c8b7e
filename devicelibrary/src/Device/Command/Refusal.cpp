#include "Device/Command/Refusal.h"

#include "Utilities/BoundedTypes/value.h"
#include "Utilities/Exceptions.h"

namespace zelmar::device::command {

void Refuse(std::string_view reason) {
  throw UnsupportedCommandException("UnsupportedCommandException: " + std::string(reason));
}

void RefuseValue(std::int64_t min, std::int64_t max, std::int64_t value, std::string_view prefix) {
  throw utilities::BoundedValueException<int>(static_cast<int>(min), static_cast<int>(max), static_cast<int>(value),
                                              std::string(prefix) + "!(" + std::to_string(min) +
                                                  "<=" + std::to_string(value) + "<=" + std::to_string(max) + ")");
}

int RequireWithin(std::int64_t min, std::int64_t max, int value, std::string_view prefix) {
  if (value < min || value > max) {
    RefuseValue(min, max, value, prefix);
  }
  return value;
}

ResponsePtr MakeRefusalResponse(std::string_view name) {
  const std::string detail = "Command: " + std::string(name);
  try {
    throw;
  } catch (const utilities::BoundedValueException<int>& error) {
    return MakeResponse("ErrorUnknownArgument", error.what(), detail);
  } catch (...) {
    return MakeResponse("ErrorUnsupportedCommand", utilities::CurrentExceptionText().value_or(""), detail);
  }
}

bool IsRefusal(const Response& response) {
  return response.status == "ErrorUnsupportedCommand" || response.status == "ErrorUnknownArgument" ||
         response.status == "ErrorNoActiveConnection" || response.status == "ErrorUCPChannelNotFound";
}

}  // namespace zelmar::device::command
