#include "Protocol/Mock/Rules/StoreRules.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>

#include "Protocol/Mock/Rules/ClockRules.h"
#include "Protocol/Mock/Rules/GeometryRules.h"
#include "Protocol/Mock/StateKeys.h"
#include "Utilities/Format.h"
#include "Utilities/Substrings.h"

namespace zelmar::protocol::channel {
namespace {

using utilities::ByteReader;
using utilities::Format;

bool StoreText(const PropertyRequest& request, const std::string& text) {
  return request.mock.SetString(request.StatePath(), text);
}

bool StoreByte(const PropertyRequest& request, std::uint8_t value) {
  return StoreText(request, request.TextOf(value).value_or(std::to_string(value)));
}

// The speed is one more than the mode.
void KeepUsbSettingsInStep(const PropertyRequest& request, std::uint8_t value) {
  if (request.key == "usbSpeedMode") {
    request.mock.SetInt({"state", "usbSpeed"}, value + 1);
  } else if (request.key == "usbSpeed" && !request.Has({"state", "usbSpeedMode"})) {
    request.mock.SetInt({"state", "usbSpeedMode"}, value - 1);
  }
}

bool StoreOneByte(const PropertyRequest& request) {
  const std::uint8_t value = request.Payload(1).U8();
  if (request.TextOf(value)) {
    KeepUsbSettingsInStep(request, value);
  }
  return StoreByte(request, value);
}

bool StoreEightBytes(const PropertyRequest& request) {
  const std::int64_t value = request.Payload(8).I64Le();
  const std::optional<std::string> text = request.TextOf(static_cast<std::uint8_t>(value));
  return text ? StoreText(request, *text) : request.mock.SetInt64(request.StatePath(), value);
}

// A parameter id, then the state.
bool StoreVoiceLiftSwitch(const PropertyRequest& request) {
  const std::optional<std::string> text = request.TextOf(request.Payload(5).Skip(4).U8());
  return text && StoreText(request, *text);
}

// The camera's tracking settings share one control, with one byte each.
template <std::size_t Offset>
bool StoreTrackingSetting(const PropertyRequest& request) {
  return StoreByte(request, request.Payload(Offset + 1).Skip(Offset).U8());
}

bool StoreCharacters(const PropertyRequest& request) {
  return StoreText(request, std::string(utilities::AsText(request.packet.payload)));
}

bool StoreSerialNumber(const PropertyRequest& request) {
  const std::string serial(utilities::AsText(request.packet.payload));
  request.mock.SetArrayElementValue({"state"}, "hardwareComponents", 0, {"serialNumber"}, serial);
  return StoreText(request, serial) && request.mock.SetString({"serialNumber"}, serial);
}

bool StoreAddress(const PropertyRequest& request) {
  return StoreText(request, utilities::ToHex(request.packet.payload, ":"));
}

bool StoreDataBlock(const PropertyRequest& request) {
  return StoreText(request, "0x" + utilities::ToHex(request.packet.payload, ",0x"));
}

// The LED's id and then its levels: "0x05, 255, 0, 16".
std::string LedText(const PropertyRequest& request, std::size_t levels) {
  ByteReader in = request.Payload(1 + levels);
  std::string text = Format("0x%02x", in.U8());
  for (const std::uint8_t level : in.Take(levels)) {
    text += ", " + std::to_string(level);
  }
  return text;
}

bool StoreLedLevel(const PropertyRequest& request) {
  const std::string text = LedText(request, 4);
  const std::optional<std::string> led = LedKey(request.Payload(1).U8());
  return led && request.mock.SetString({"state", request.key, *led}, text);
}

bool StoreRpiLedState(const PropertyRequest& request) {
  const std::string text = LedText(request, 2);
  const std::uint8_t led = request.Payload(1).U8();
  return led <= 1 && request.mock.SetString({"state", request.key, led == 0 ? "linkStatus" : "cloudStatus"}, text);
}

// A device id, then the volume in decibels.
bool StoreHubVolume(const PropertyRequest& request) {
  return request.mock.SetInt(request.StatePath(), request.Payload(3).Skip(1).I16Le());
}

// The request carries only a device id.
bool ToggleHubMute(const PropertyRequest& request) {
  return request.mock.SetInt(request.StatePath(), request.IsSwitchedOn() ? 0 : 1);
}

// Nothing when the size does not decide.
std::optional<bool> StoreBySize(const PropertyRequest& request) {
  switch (request.packet.payload.size()) {
    case 0:
      return request.mock.SetInt(request.StatePath(), 0);
    case 1:
      return StoreOneByte(request);
    case 2:
      return request.mock.SetInt64(request.StatePath(), request.Payload(2).U16Be());
    case 4:
      if (request.name == "microphone_threshold") {
        return StoreText(request, std::to_string(request.Payload(4).U32Be()));
      }
      return std::nullopt;
    case 5:
      return utilities::IsOneOf(request.name, {"vl_mute", "vl_enabled"}) && StoreVoiceLiftSwitch(request);
    case 7:
      return request.name == "real_time_clock" && StoreRealTimeClock(request);
    case 8:
      return StoreEightBytes(request);
    default:
      return std::nullopt;
  }
}

using Rule = bool (*)(const PropertyRequest&);

struct KeyRule {
  std::string_view key;
  Rule store;
};

// Payloads that the rules by size would take for a plain number.
constexpr KeyRule RulesBeforeSize[] = {
    {"ledLevel", StoreLedLevel},
    {"serialNumber", StoreSerialNumber},
    {"trackingArea", StoreTrackingSetting<1>},
    {"trackingMode", StoreTrackingSetting<2>},
};

constexpr KeyRule RulesAfterSize[] = {
    {"rpiLedState", StoreRpiLedState},
    {"boardSerialNumber", StoreCharacters},
    {"boxAddress", StoreAddress},
    {"macAddress", StoreAddress},
    {"time", StoreTimeOfDay},
    {"rpiDataStorage1", StoreDataBlock},
    {"rpiDataStorage2", StoreDataBlock},
    {"roomDimensionsInternal", StoreRoomDimensions},
};

Rule FindRule(std::span<const KeyRule> rules, std::string_view key) {
  const auto rule = std::ranges::find(rules, key, &KeyRule::key);
  return rule == rules.end() ? nullptr : rule->store;
}

}  // namespace

bool StoreValue(const PropertyRequest& request) {
  if (IsSelfTest(request.key)) {
    return request.mock.SetInt(request.StatePath(), 0);
  }
  if (request.IsForHub() && request.name == "speaker_volume") {
    return StoreHubVolume(request);
  }
  if (request.IsForHub() && request.name == "microphone_mute") {
    return ToggleHubMute(request);
  }
  if (const Rule rule = FindRule(RulesBeforeSize, request.key)) {
    return rule(request);
  }
  if (const std::optional<bool> stored = StoreBySize(request); stored.has_value()) {
    return *stored;
  }
  if (const Rule rule = FindRule(RulesAfterSize, request.key)) {
    return rule(request);
  }
  return IsBarOrPodInfoKey(request.name) && StoreBarOrPodInfo(request);
}

Outcome StoreEqSegment(const PropertyRequest& request) {
  ByteReader in(request.packet.payload);
  std::string text;
  while (in.Remaining() >= sizeof(std::uint16_t)) {
    text += Format(text.empty() ? "0x%04x" : ",0x%04x", in.U16Be());
  }
  return ConfirmedIf(request.mock.SetString({"state", "microphoneEq", EqSegmentKey(request.name)}, text));
}

bool IsSelfTest(std::string_view key) {
  return utilities::IsOneOf(key, {"testEeprom", "testEthernetLoopback", "testAccel", "testMag", "captureSweep",
                                  "playSweep", "testEmmc", "testEmmcChip1"});
}

}  // namespace zelmar::protocol::channel
