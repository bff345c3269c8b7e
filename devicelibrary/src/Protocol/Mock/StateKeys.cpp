#include "Protocol/Mock/StateKeys.h"

#include <array>
#include <cctype>
#include <stdexcept>

#include "Utilities/Substrings.h"

namespace zelmar::protocol::channel {

using utilities::Contains;

std::string WireNameToStateKey(std::string_view name) {
  std::string key;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] != '_') {
      key += name[i];
    } else if (++i < name.size()) {
      key += static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
    }
  }
  return key;
}

std::string CamelToSnake(std::string_view name) {
  std::string snake;
  for (const char character : name) {
    const auto lower = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
    if (lower != character && !snake.empty()) {
      snake += '_';
    }
    snake += lower;
  }
  return snake;
}

bool IsZoneKey(std::string_view name) { return Contains(name, "zone") || Contains(name, "zoning"); }

bool IsBarOrPodInfoKey(std::string_view name) {
  return (Contains(name, "bar_") || Contains(name, "pod_")) && Contains(name, "_info");
}

std::string BarPodInfoKey(std::string_view name) {
  constexpr std::array Ordinals{"first", "second", "third", "fourth"};
  const auto number = static_cast<std::size_t>(BarOrPodNumber(name));
  return std::string(Ordinals[number < Ordinals.size() ? number : 0]) +
         (Contains(name, "bar_") ? "BarInfo" : "PodInfo");
}

int BarOrPodNumber(std::string_view name) { return name.at(std::string_view("bar_").size()) - '0'; }

bool IsVexaComponentName(std::string_view name) { return Contains(name, "AudioBar") || Contains(name, "MicPod"); }

std::string VexaComponentKey(std::uint8_t index) {
  constexpr std::array Keys{"VEXAAudioBar0", "VEXAAudioBar1", "VEXAAudioBar2",
                            "VEXAAudioBar3", "VEXAMicPod0",   "VEXAMicPod1"};
  return index < Keys.size() ? Keys[index] : "";
}

std::optional<std::string> LedKey(std::uint8_t index) {
  constexpr std::array Keys{"D30", "D31", "D32", "D33", "D26", "D23", "D24", "D25"};
  return index < Keys.size() ? std::optional<std::string>(Keys[index]) : std::nullopt;
}

std::string EqSegmentKey(std::string_view name) {
  constexpr std::string_view Prefix = "microphone_eq_";
  constexpr std::size_t MaxLength = 23;
  if (name.size() < Prefix.size()) {
    throw std::invalid_argument("No equaliser segment is named in " + std::string(name));
  }
  return std::string(name.substr(Prefix.size(), MaxLength));
}

}  // namespace zelmar::protocol::channel
