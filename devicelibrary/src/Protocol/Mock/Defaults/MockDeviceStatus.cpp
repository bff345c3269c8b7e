#include "Protocol/Mock/Defaults/MockDeviceStatus.h"

#include <string>

#include "Protocol/Mock/MockDocument.h"
#include "Protocol/Mock/NumberText.h"
#include "Utilities/Format.h"

namespace zelmar::protocol::channel {
namespace {

constexpr char Separators[] = ", \t\n\v\f\r";

KeyPath StatusPath() { return {"state", "deviceStatus"}; }

}  // namespace

DeviceStatusBytes ReadMockDeviceStatus(const nlohmann::json& document) {
  const std::string text = MockDocumentGetString(StatusPath(), document);
  DeviceStatusBytes status{};
  std::size_t start = 0;
  for (std::size_t i = 0; i < status.size() && start != std::string::npos; ++i) {
    const std::size_t end = text.find_first_of(Separators, start);
    status[i] = static_cast<std::uint8_t>(ParseInt(text.substr(start, end - start), Base::Prefixed).value_or(0));
    start = text.find_first_not_of(Separators, end);
  }
  return status;
}

bool WriteMockDeviceStatus(const DeviceStatusBytes& status, nlohmann::json& document) {
  return MockDocumentSetString(StatusPath(), document, "0x" + utilities::ToHex(status, ",0x"));
}

}  // namespace zelmar::protocol::channel
