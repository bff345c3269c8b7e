#include "Network/Physical/FileConnection.h"

#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "Utilities/PathText.h"

namespace zelmar::network::physical {

FileConnection::FileConnection(std::filesystem::path path)
    : Connection(ConnectionType::File, utilities::PathToWide(path)), file_(std::move(path)) {
  RefreshChannels();
}

ChannelList FileConnection::GetChannels(const ChannelList& /*previous*/) {
  const auto channels = transport::GetFileChannelList(Path());
  return {channels.begin(), channels.end()};
}

UsbProductId ReadCameraProduct(const nlohmann::json& document) {
  const auto read = [&document](const char* path) -> std::uint32_t {
    const nlohmann::json::json_pointer pointer(path);
    const nlohmann::json id = document.contains(pointer) ? document[pointer] : nlohmann::json();
    if (id.is_string()) {
      return static_cast<std::uint32_t>(std::stoi(id.get<std::string>()));
    }
    return id.is_number_integer() ? id.get<std::uint32_t>() : 0;
  };
  return {.vid = read("/state/vid"), .pid = read("/state/pid")};
}

}  // namespace zelmar::network::physical
