#pragma once

#include <string>

#include "Utilities/Guid.h"
#include "Utilities/Text.h"

namespace zelmar::network::transport {

inline std::wstring GuidToWideString(const utilities::Guid& id) {
  return utilities::Utf8ToWide(utilities::GuidToString(id));
}

// The GUID that a device property holds; all zeros if the property is too short.
inline utilities::Guid DevicePropertyToGuid(utilities::ByteView property) {
  return utilities::BytesToGuid(property).value_or(utilities::Guid{});
}

}  // namespace zelmar::network::transport
