#include "Protocol/Mock/VexaCounts.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "Utilities/Substrings.h"

namespace zelmar::protocol::channel {

bool VexaCounts::AreAllIn(const nlohmann::json& document) {
  return std::ranges::all_of(Keys, [&](const char* key) { return document.contains(key); });
}

VexaCounts VexaCounts::Of(const nlohmann::json& document) {
  return {.hubs = document.value(HubKey, 0), .bars = document.value(BarKey, 0), .pods = document.value(PodKey, 0)};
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
