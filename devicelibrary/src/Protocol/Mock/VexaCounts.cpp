#include "Protocol/Mock/VexaCounts.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "Utilities/Json.h"
#include "Utilities/Substrings.h"

namespace zelmar::protocol::channel {

bool VexaCounts::AreAllIn(const nlohmann::json& document) {
  return std::ranges::all_of(Keys, [&](const char* key) { return document.contains(key); });
}

VexaCounts VexaCounts::Of(const nlohmann::json& document) {
  const auto count = [&](const char* key) {
    const auto found = document.find(key);
    return found == document.end() ? 0 : utilities::JsonInt32(*found);
  };
  return {.hubs = count(HubKey), .bars = count(BarKey), .pods = count(PodKey)};
}

std::optional<VexaCounts> VexaCounts::OfLoneComponent(std::string_view name) {
  if (utilities::Contains(name, "SP")) {
    return VexaCounts{.bars = 1};
  }
  if (utilities::Contains(name, "MP")) {
    return VexaCounts{.pods = 1};
  }
  return std::nullopt;
}

void VexaCounts::ReadHubName(const std::vector<std::string>& pieces) {
  hubs = 1;
  bars = std::stoi(pieces.at(1));
  pods = std::stoi(pieces.at(2));
}

void VexaCounts::StoreIn(nlohmann::json& document) const {
  document[HubKey] = hubs;
  document[BarKey] = bars;
  document[PodKey] = pods;
}

}  // namespace zelmar::protocol::channel
