#include "Protocol/Mock/Rules/DefaultFetching.h"

#include <string_view>
#include <vector>

#include "Protocol/Mock/StateKeys.h"
#include "Utilities/Substrings.h"

namespace zelmar::protocol::channel {
namespace {

using utilities::Contains;

// Requests whose name contains `namePart` read `stateKey`.
struct Prerequisite {
  std::string_view namePart;
  const char* stateKey;
};

constexpr Prerequisite Prerequisites[] = {
    {"fan_speed_rpm", "fanSpeedPercentage"},
    {"speaker_volume_", "speakerVolume"},
    {"voice_amplification_aux_in", "voiceAmplification"},
    {"vl_spot_", "vlSpot"},
    {"vl_core_algo", "vlEnabled"},
    {"mixer_cfg", "mixerDb"},
    {"geometry_info", "secondBarInfo"},
    {"room_dimensions_internal", "secondBarInfo"},
    {"room_dimensions_internal", "userRoomDimensions"},
    {"vexa_room_dimensions", "roomDimensions"},
    {"_info_calibrated", "vexaGeometryInfo"},
};

std::vector<KeyPath> PrerequisitesOf(const PropertyRequest& request) {
  std::vector<KeyPath> paths;
  for (const auto& [namePart, stateKey] : Prerequisites) {
    if (Contains(request.name, namePart)) {
      paths.push_back({"state", stateKey});
    }
  }
  if (request.HasZones() && IsZoneKey(request.key)) {
    paths.push_back({"state", "zoning"});
  }
  if (IsBarOrPodInfoKey(request.name)) {
    paths.push_back({"state", BarPodInfoKey(request.name)});
  }
  if (IsVexaComponentName(request.name)) {
    paths.push_back({request.key});
  }
  if (request.name == "bubble_param") {
    if (const std::string component = VexaComponentKey(request.mock.GetComponentIndex()); !component.empty()) {
      paths.push_back({component});
    }
  }
  return paths;
}

}  // namespace

bool FetchPrerequisites(const PropertyRequest& request) {
  bool fetched = false;
  for (const KeyPath& path : PrerequisitesOf(request)) {
    if (!request.Has(path) && request.mock.DefaultExists(path) != ValueKind::Absent) {
      fetched |= request.mock.ResetToDefault(path);
    }
  }
  return fetched;
}

bool FetchGenerators(Mock& mock, const std::string& key) {
  if (!mock.HasDefaultDynamicProperty(key)) {
    return false;
  }
  const KeyPath path{"dynamicProperties", "/" + key};
  if (mock.DefaultExists(path) != ValueKind::Absent) {
    mock.ResetToDefault(path);
  } else {
    mock.ResetMatchingToDefault({"dynamicProperties"}, key);  // One generator for each part of the value.
  }
  return true;
}

}  // namespace zelmar::protocol::channel
