#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace zelmar::protocol::channel {

// What a simulated VEXA system is made of.
struct VexaCounts {
  static constexpr char HubKey[] = "VEXA_SystemHub_count";
  static constexpr char BarKey[] = "VEXA_AudioBar_count";
  static constexpr char PodKey[] = "VEXA_MicPod_count";
  static constexpr std::array<const char*, 3> Keys{HubKey, BarKey, PodKey};

  int hubs = 0;
  int bars = 0;
  int pods = 0;

  static bool AreAllIn(const nlohmann::json& document);

  // A missing count is 0. Throws for one that is not a number.
  static VexaCounts Of(const nlohmann::json& document);

  // A name with "SP" in it stands for a bar on its own, one with "MP" for a pod. Any other stands for a hub.
  static std::optional<VexaCounts> OfLoneComponent(std::string_view name);

  // Reads the pieces of a hub's name, as in "hub", "4", "2". Throws std::logic_error at the first count that is missing
  // or not a number; what was read before it stays.
  void ReadHubName(const std::vector<std::string>& pieces);

  void StoreIn(nlohmann::json& document) const;
};

}  // namespace zelmar::protocol::channel
