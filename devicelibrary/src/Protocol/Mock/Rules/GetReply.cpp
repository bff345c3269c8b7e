#include "Protocol/Mock/Rules/GetReply.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Protocol/Mock/MockProduct.h"
#include "Protocol/Mock/NumberText.h"
#include "Protocol/Mock/Rules/ClockRules.h"
#include "Protocol/Mock/Rules/GeometryRules.h"
#include "Protocol/Mock/Rules/PropertyRequest.h"
#include "Protocol/Mock/Rules/VoiceLiftRules.h"
#include "Protocol/Mock/Rules/ZoningRules.h"
#include "Protocol/Mock/StateKeys.h"
#include "Utilities/ByteWriter.h"
#include "Utilities/Substrings.h"

namespace zelmar::protocol::channel {
namespace {

using device::ProductType;
using utilities::Bytes;
using utilities::ByteWriter;
using utilities::Contains;
using utilities::IsOneOf;

constexpr std::uint8_t HubDeviceId = 4;
constexpr std::size_t AddressSize = 6;
constexpr std::int64_t FanRpmPerPercent = 300;
constexpr std::uint8_t UnknownFlashHealth = 0xFF;

// The name of the property that holds the value.
std::string StoredNameOf(const std::string& name) {
  constexpr std::string_view New = "new_";
  if (name == "camera_serial_number") {
    return "serial_number";
  }
  const bool writesAnother = IsOneOf(name, {"new_serial_number", "new_board_serial_number", "new_box_address"}) ||
                             (Contains(name, New) && (IsVexaComponentName(name) || Contains(name, "mac_address")));
  return writesAnother ? name.substr(New.size()) : name;
}

bool IsAddress(const std::string& name) {
  return name == "box_address" || Contains(name, "bar_address") || Contains(name, "mac_address");
}

bool IsByteList(const std::string& name) {
  return IsAddress(name) || Contains(name, "pod") || Contains(name, "rpi_data_storage") ||
         Contains(name, "device_status") || Contains(name, "led_level");
}

std::string TextOrNumberAt(Mock& mock, const KeyPath& path) {
  switch (mock.Exists(path)) {
    case ValueKind::Text:
      return mock.GetString(path);
    case ValueKind::SignedInteger:
    case ValueKind::UnsignedInteger:
    case ValueKind::Floating:
      return std::to_string(static_cast<std::int64_t>(mock.GetUInt64(path)));
    default:
      return {};
  }
}

std::string StoredValueOf(const PropertyRequest& request) {
  Mock& mock = request.mock;
  const std::string& name = request.name;
  if (IsVexaComponentName(name)) {
    return mock.GetString({request.key, "serialNumber"});
  }
  if (name == "serial_number") {
    return mock.GetString({request.key});
  }
  if (name == "board_serial_number") {
    return mock.GetString(request.StatePath());
  }
  if (name == "led_level") {
    const std::optional<std::string> led = LedKey(utilities::ByteReader(request.packet.payload).U8());
    return led ? mock.GetString({"state", request.key, *led}) : "";
  }
  if (IsOneOf(name, {"poe0_status", "poe1_status"})) {
    return {};  // Only their generators answer.
  }
  if (IsAddress(name)) {
    const std::string address = mock.GetString(request.StatePath());
    return address.empty() && name != "box_address" ? std::string(2 * AddressSize, '0') : address;
  }
  return TextOrNumberAt(mock, request.StatePath());
}

// Gives the actions a value, and translates the words that device files may use for a value.
std::string Normalised(const std::string& name, std::string value) {
  struct Synonym {
    std::string_view name;
    std::string_view word;
    const char* valueText;
  };
  constexpr Synonym Synonyms[] = {
      {"speaker_mute", "true", "muted"},
      {"speaker_mute", "false", "not_muted"},
      {"tracking_mode", "Traditional", "Mode1"},
  };

  if (IsOneOf(name, {"reset_configuration", "restore_defaults", "speaker_volume_up", "speaker_volume_down",
                     "power_reset", "usb_reset", "poe_reset"})) {
    return "1";
  }
  for (const Synonym& synonym : Synonyms) {
    if (name == synonym.name && value == synonym.word) {
      return synonym.valueText;
    }
  }
  return value;
}

std::vector<std::string> ListItems(std::string text) {
  std::ranges::replace_if(
      text, [](char character) { return std::string_view(";:.|").find(character) != std::string_view::npos; }, ',');
  std::vector<std::string> items = utilities::Split(text, ',');
  std::erase(items, "");
  return items;
}

// The first item that is not a number ends the list.
template <typename Number>
Bytes EncodeItems(const std::vector<std::string>& items, Base base, ByteWriter& (ByteWriter::*encoding)(Number)) {
  ByteWriter out;
  for (const std::string& item : items) {
    const std::optional<std::int32_t> number = ParseInt(item, base);
    if (!number) {
      break;
    }
    (out.*encoding)(static_cast<Number>(*number));
  }
  return out.Take();
}

// A text without separators holds two digits for each byte.
Bytes EncodeByteList(const PropertyRequest& request, const std::string& value) {
  const bool isAddress = IsAddress(request.name);
  if (value == "0") {
    return Bytes(isAddress ? AddressSize : 0);
  }
  std::vector<std::string> items = ListItems(value);
  if (items.size() == 1) {
    const std::string digits = std::exchange(items, {}).front();
    for (std::size_t i = 0; i < digits.size(); i += 2) {
      items.push_back(digits.substr(i, 2));
    }
  }
  return EncodeItems(items, isAddress ? Base::Hexadecimal : Base::Prefixed, &ByteWriter::U8);
}

Bytes EncodeEqSegment(const PropertyRequest& request) {
  const KeyPath path{"state", "microphoneEq", EqSegmentKey(request.name)};
  if (!request.Has(path)) {
    request.mock.ResetToDefault(path);
  }
  return EncodeItems(ListItems(request.mock.GetString(path)), Base::Prefixed, &ByteWriter::U16Be);
}

Bytes EncodeByte(const PropertyRequest&, const std::string& value) {
  return value.empty() ? Bytes{} : Bytes{static_cast<std::uint8_t>(ReadInt(value))};
}

Bytes EncodeBe16(const PropertyRequest&, const std::string& value) {
  return value.empty() ? Bytes{} : ByteWriter().I16Be(static_cast<std::int16_t>(ReadInt(value))).Take();
}

Bytes EncodeBe32(const PropertyRequest&, const std::string& value) {
  return value.empty() ? Bytes{} : ByteWriter().I32Be(ReadInt(value)).Take();
}

Bytes EncodeLe64(const PropertyRequest&, const std::string& value) {
  return value.empty() ? Bytes{} : ByteWriter().I64Le(ReadInt64(value)).Take();
}

Bytes EncodeText(const PropertyRequest&, const std::string& value) { return utilities::ToBytes(value); }

Bytes EncodeTime(const PropertyRequest&, const std::string& value) {
  return value.empty() ? Bytes{} : EncodeTimeOfDay(value);
}

Bytes EncodeClock(const PropertyRequest&, const std::string& value) {
  return PackLocalTime(value.empty() ? 0 : ReadInt64(value));
}

Bytes EncodeVersion(const PropertyRequest& request, const std::string& value) {
  const ProductType product = ProductNamed(request.type);
  if (product != ProductType::Qorb5 && product != ProductType::Qorb7 && product != ProductType::Qorb9 &&
      !IsVexaType(request.type)) {
    return {};
  }
  const device::firmware::Version version = ReadVersion(value);
  ByteWriter out;
  out.U8(static_cast<std::uint8_t>(version.major)).U8(static_cast<std::uint8_t>(version.minor));
  if (product == ProductType::Qorb7) {
    out.U8(0).U8(static_cast<std::uint8_t>(version.build));
  } else {
    out.U32Be(version.build);
  }
  return out.Take();
}

Bytes EncodeFanSpeed(const PropertyRequest& request, const std::string&) {
  const std::int64_t rpm = ReadInt(TextOrNumberAt(request.mock, {"state", "fanSpeedPercentage"})) * FanRpmPerPercent;
  request.mock.SetInt64(request.StatePath(), rpm);
  return ByteWriter().U32Be(static_cast<std::uint32_t>(rpm)).Take();
}

Bytes EncodeFlashHealth(const PropertyRequest& request, const std::string& value) {
  if (value.empty()) {
    return {};
  }
  const std::string text = request.mock.GetString(request.StatePath());
  if (text.empty()) {
    return {UnknownFlashHealth};
  }
  Bytes reply;
  for (const std::string& item : utilities::Split(text, ',')) {
    reply.push_back(static_cast<std::uint8_t>(ReadInt(item)));
  }
  return reply;
}

Bytes EncodeApiVersion(const PropertyRequest& request, const std::string&) {
  ByteWriter out;
  if (request.mock.Exists(request.StatePath()) == ValueKind::Object) {
    for (const char* field : {"Ver", "CompatVer"}) {
      out.U16Le(static_cast<std::uint16_t>(request.mock.GetInt({"state", request.key, field})));
    }
  }
  return out.Take();
}

struct Encoding {
  std::string_view name;
  Bytes (*encode)(const PropertyRequest& request, const std::string& value);
};

constexpr Encoding Encodings[] = {
    {"firmware_version", EncodeVersion},
    {"firmware_version_chip1", EncodeVersion},
    {"bootloader_version", EncodeVersion},
    {"bootloader_version_chip1", EncodeVersion},
    {"recovery_firmware_version", EncodeVersion},
    {"boot02_firmware_version", EncodeVersion},
    {"boot03_firmware_version", EncodeVersion},

    {"serial_number", EncodeText},
    {"board_serial_number", EncodeText},

    {"background_noise_level", EncodeBe16},
    {"display_brightness", EncodeBe16},
    {"signal_to_noise_ratio", EncodeBe16},
    {"rt60", EncodeBe16},
    {"x_limit_left", EncodeBe16},
    {"x_limit_right", EncodeBe16},
    {"y_limit_far", EncodeBe16},
    {"y_limit_near", EncodeBe16},
    {"z_limit_low", EncodeBe16},
    {"z_limit_high", EncodeBe16},
    {"zoning_flags", EncodeBe16},
    {"echo_attenuation_level", EncodeBe16},

    {"ambient_light_sensor", EncodeBe32},
    {"core_temperature", EncodeBe32},
    {"core_max_temperature", EncodeBe32},
    {"core1_temperature", EncodeBe32},
    {"core1_max_temperature", EncodeBe32},
    {"up_time", EncodeBe32},
    {"up_time_chip1", EncodeBe32},
    {"microphone_threshold", EncodeBe32},

    {"exposure_compensation_value", EncodeLe64},
    {"pan_value", EncodeLe64},
    {"tilt_value", EncodeLe64},
    {"roll_value", EncodeLe64},
    {"white_balance_value", EncodeLe64},
    {"zoom_value", EncodeLe64},

    {"fan_speed_rpm", EncodeFanSpeed},
    {"time", EncodeTime},
    {"real_time_clock", EncodeClock},
    {"flash_health", EncodeFlashHealth},
    {"api_compat_ver", EncodeApiVersion},
};

Bytes EncodeByName(const PropertyRequest& request, const std::string& value) {
  const auto encoding = std::ranges::find(Encodings, request.name, &Encoding::name);
  if (encoding != std::end(Encodings)) {
    return encoding->encode(request, value);
  }
  if (std::optional<Bytes> geometry = EncodeGeometry(request)) {
    return std::move(*geometry);
  }
  if (Contains(request.name, "microphone_eq_segment")) {
    return EncodeEqSegment(request);
  }
  if (IsVexaComponentName(request.name)) {
    return EncodeText(request, value);
  }
  if (IsByteList(request.name)) {
    return EncodeByteList(request, value);
  }
  if (request.HasZones() && !request.Has(request.StatePath())) {
    return EncodeZoningValue(request);
  }
  return EncodeByte(request, value);
}

}  // namespace

Bytes BuildMockGetReply(Mock& mock, const Packet& packet) {
  const PropertyRequest request(mock, packet, StoredNameOf(packet.name));
  const std::string stored = StoredValueOf(request);
  if (stored == "undefined") {
    return {};
  }
  const std::string value = Normalised(request.name, stored);

  if (request.IsForHub() && request.name == "speaker_volume") {
    return ByteWriter().U8(HubDeviceId).I16Le(static_cast<std::int16_t>(mock.GetInt(request.StatePath()))).Take();
  }
  if (request.IsForHub() && request.name == "microphone_mute") {
    return ByteWriter().U8(HubDeviceId).U8(request.IsSwitchedOn() ? 1 : 0).Take();
  }
  if (std::optional<Bytes> parameter = EncodeVoiceLiftValue(request, value)) {
    return std::move(*parameter);
  }
  if (const std::optional<std::uint8_t> named = request.ValueOf(value)) {
    return {*named};
  }
  return EncodeByName(request, value);
}

}  // namespace zelmar::protocol::channel
