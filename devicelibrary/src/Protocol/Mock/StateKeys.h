#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// From the names and numbers in requests to the keys of the device document.
namespace zelmar::protocol::channel {

// "speaker_mute" gives "speakerMute".
std::string WireNameToStateKey(std::string_view name);

// "audienceMute" gives "audience_mute".
std::string CamelToSnake(std::string_view name);

bool IsZoneKey(std::string_view name);

// Names like "bar_1_info" and "pod_0_info_calibrated", and their object under "state": "secondBarInfo", "firstPodInfo".
bool IsBarOrPodInfoKey(std::string_view name);
std::string BarPodInfoKey(std::string_view name);

// The digit in such a name.
int BarOrPodNumber(std::string_view name);

// Names like "VEXA_AudioBar_0", whose state key is also the key of the component's top-level object.
bool IsVexaComponentName(std::string_view name);

// The top-level object of audio bar 0 to 3 or microphone pod 0 or 1 (index 4 and 5); empty for any other index.
std::string VexaComponentKey(std::uint8_t index);

// The entry of an LED under "ledLevel".
std::optional<std::string> LedKey(std::uint8_t index);

// The entry under "microphoneEq": "microphone_eq_segment3" gives "segment3". Throws for a name with no such part.
std::string EqSegmentKey(std::string_view name);

}  // namespace zelmar::protocol::channel
