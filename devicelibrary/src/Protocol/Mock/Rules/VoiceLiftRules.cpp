#include "Protocol/Mock/Rules/VoiceLiftRules.h"

#include <cstdint>

#include "Protocol/Mock/NumberText.h"
#include "Protocol/Mock/StateKeys.h"
#include "Utilities/ByteWriter.h"
#include "Utilities/Substrings.h"

namespace zelmar::protocol::channel {
namespace {

using utilities::ByteReader;
using utilities::Bytes;
using utilities::ByteWriter;

constexpr std::size_t IdSize = 4;

namespace core_parameter {
constexpr std::uint32_t TalkerPosition = 0x20;
constexpr std::uint32_t Enabled = 0x100000;
constexpr std::uint32_t Mute = 0x4000000;
constexpr std::uint32_t SpotGain = 0x8000000;
}  // namespace core_parameter

namespace bubble_parameter {
constexpr std::uint32_t Mode = 0x1;
constexpr std::uint32_t SelectedSpot = 0x2;
constexpr std::uint32_t SelectedComponent = 0x4;
constexpr std::uint32_t PositionOverride = 0x8;
constexpr std::uint32_t SaveConfiguration = 0x10;
constexpr std::uint32_t SaveBubbles = 0x100;
}  // namespace bubble_parameter

// A position override is these bytes and then the coordinates.
constexpr const char* Attitude[] = {"orientation", "rotation"};
constexpr const char* Coordinates[] = {"xCoord", "yCoord", "zCoord"};
constexpr std::size_t CoordinatesSize = 12;
constexpr std::size_t PositionOverrideSize = 14;

KeyPath SpotPath(const std::string& spot, const char* field) { return {"state", "vlSpot", spot, field}; }

std::string SelectedSpot(Mock& mock) { return mock.GetString({"state", "vlSpot", "selected"}); }

KeyPath OverridePath(const std::string& component, const char* field) {
  return {component, "state", "vlPosOverride", field};
}

bool StoreSpotValue(const PropertyRequest& request) {
  Mock& mock = request.mock;
  if (request.name == "vl_spot_selected") {
    const std::uint8_t spot = request.Payload(IdSize + 1).Skip(IdSize).U8();
    return request.TextOf(spot) && mock.SetString({"state", "vlSpot", "selected"}, std::to_string(spot));
  }

  const std::string spot = SelectedSpot(mock);
  if (spot.empty()) {
    return false;
  }
  if (request.name == "vl_spot_gain") {
    const std::int32_t floatBits = request.Payload(IdSize + sizeof(float)).Skip(IdSize).I32Le();
    return mock.SetString(SpotPath(spot, "gain"), std::to_string(floatBits));
  }
  if (request.name != "vl_spot_talker_pos") {
    return false;
  }
  ByteReader in = request.Payload(IdSize + CoordinatesSize).Skip(IdSize);
  bool stored = true;
  for (const char* coordinate : Coordinates) {
    stored &= mock.SetString(SpotPath(spot, coordinate), std::to_string(in.I32Le()));
  }
  return stored;
}

Outcome OverridePosition(const PropertyRequest& request, ByteReader in) {
  const std::string component = VexaComponentKey(request.mock.GetComponentIndex());
  if (component.empty()) {
    return Outcome::Refused;
  }
  if (!request.IsSet()) {
    return Outcome::Accepted;
  }
  if (in.Remaining() < PositionOverrideSize) {
    return Outcome::Refused;
  }
  bool stored = true;
  for (const char* field : Attitude) {
    stored &= request.mock.SetString(OverridePath(component, field), std::to_string(in.U8()));
  }
  for (const char* field : Coordinates) {
    stored &= request.mock.SetString(OverridePath(component, field), std::to_string(in.I32Le()));
  }
  return ConfirmedIf(stored);
}

Outcome ApplyBubbleParameter(const PropertyRequest& request) {
  ByteReader in(request.packet.payload);
  switch (in.U32Le()) {
    case bubble_parameter::SelectedComponent:
      if (in.Remaining() == 0) {
        return Outcome::Refused;
      }
      request.mock.SetComponentIndex(in.U8());
      return Outcome::Confirmed;
    case bubble_parameter::PositionOverride:
      return OverridePosition(request, in);
    case bubble_parameter::Mode:
    case bubble_parameter::SaveConfiguration:
    case bubble_parameter::SaveBubbles:
      return Outcome::Confirmed;
    default:
      return Outcome::Refused;
  }
}

Outcome ApplyCoreParameter(const PropertyRequest& request) {
  ByteReader in(request.packet.payload);
  const std::uint32_t id = in.U32Le();
  if (!in.Ok()) {
    return Outcome::Refused;
  }
  if (id != core_parameter::Enabled || !request.IsSet()) {
    return Outcome::Accepted;
  }
  const std::uint8_t state = in.U8();
  if (!in.Ok() || state > 1) {
    return Outcome::Refused;
  }
  return ConfirmedIf(request.mock.SetString({"state", "vlEnabled"}, state == 1 ? "Enabled" : "Disabled"));
}

Bytes EncodeBubbleParameter(const PropertyRequest& request) {
  ByteReader in(request.packet.payload);
  const std::uint32_t id = in.U32Le();
  if (!in.Ok()) {
    return {};
  }
  ByteWriter out;
  out.U32Le(id);
  if (id == bubble_parameter::PositionOverride && in.Remaining() == 0) {
    const std::string component = VexaComponentKey(request.mock.GetComponentIndex());
    const auto read = [&](const char* field) {
      return ReadInt(request.mock.GetString(OverridePath(component, field)), Base::Prefixed);
    };
    for (const char* field : Attitude) {
      out.U8(static_cast<std::uint8_t>(read(field)));
    }
    for (const char* field : Coordinates) {
      out.I32Le(read(field));
    }
  }
  return out.Take();
}

Bytes EncodeCoreParameter(const PropertyRequest& request) {
  ByteReader in(request.packet.payload);
  const std::uint32_t id = in.U32Le();
  if (id == 0) {
    return {};
  }
  ByteWriter out;
  out.U32Le(id);
  if (id == core_parameter::Enabled && in.Remaining() == 0) {
    const std::string state = request.mock.GetString({"state", "vlEnabled"});
    if (state == "Enabled" || state == "Disabled") {
      out.U8(state == "Enabled" ? 1 : 0);
    }
  }
  return out.Take();
}

Bytes EncodeSwitch(std::uint32_t id, std::optional<std::uint8_t> state) {
  ByteWriter out;
  out.U32Le(id);
  if (state) {
    out.U8(*state);
  }
  return out.Take();
}

Bytes EncodeSpotValue(const PropertyRequest& request) {
  const std::string spot = SelectedSpot(request.mock);
  const auto read = [&](const char* field) { return ReadInt(request.mock.GetString(SpotPath(spot, field))); };

  ByteWriter out;
  if (request.name == "vl_spot_selected") {
    out.U32Le(bubble_parameter::SelectedSpot);
    if (!spot.empty()) {
      out.U8(static_cast<std::uint8_t>(ReadInt(spot)));
    }
  } else if (request.name == "vl_spot_gain") {
    out.U32Le(core_parameter::SpotGain).I32Le(read("gain"));
  } else if (request.name == "vl_spot_talker_pos") {
    out.U32Le(core_parameter::TalkerPosition);
    if (!spot.empty()) {
      for (const char* coordinate : Coordinates) {
        out.I32Le(read(coordinate));
      }
    }
  }
  return out.Take();
}

}  // namespace

std::optional<Outcome> ApplyVoiceLiftRequest(const PropertyRequest& request) {
  if (utilities::Contains(request.name, "vl_spot_")) {
    return ConfirmedIf(request.IsSet() && StoreSpotValue(request));
  }
  if (request.name == "bubble_param") {
    return ApplyBubbleParameter(request);
  }
  if (request.name == "vl_core_algo") {
    return ApplyCoreParameter(request);
  }
  return std::nullopt;
}

std::optional<Bytes> EncodeVoiceLiftValue(const PropertyRequest& request, const std::string& value) {
  if (request.name == "bubble_param") {
    return EncodeBubbleParameter(request);
  }
  if (request.name == "vl_core_algo") {
    return EncodeCoreParameter(request);
  }
  if (request.name == "vl_enabled") {
    return EncodeSwitch(core_parameter::Enabled, request.ValueOf(value));
  }
  if (request.name == "vl_mute") {
    return EncodeSwitch(core_parameter::Mute, request.ValueOf(value));
  }
  if (request.name.starts_with("vl_spot_")) {
    return EncodeSpotValue(request);
  }
  return request.name.starts_with("vl_") ? std::optional(Bytes{}) : std::nullopt;
}

}  // namespace zelmar::protocol::channel
