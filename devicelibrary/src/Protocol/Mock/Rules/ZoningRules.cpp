#include "Protocol/Mock/Rules/ZoningRules.h"

#include <optional>
#include <string>
#include <vector>

#include "Protocol/Mock/NumberText.h"
#include "Utilities/ByteWriter.h"
#include "Utilities/Format.h"
#include "Utilities/Substrings.h"

namespace zelmar::protocol::channel {
namespace {

using utilities::ByteReader;
using utilities::Bytes;
using utilities::ByteWriter;
using utilities::IsOneOf;

// A zone is eight corners of three 16-bit coordinates, then three one-byte attributes.
constexpr int ZoneCorners = 8;
constexpr const char* ZoneAttributes[] = {"bitShift", "zonePriority", "numberOfVertices"};
constexpr std::size_t ZoneSize = 51;

KeyPath ZoningPath(const std::string& key) { return {"state", "zoning", key}; }

std::vector<KeyPath> CoordinatePaths(const std::string& zone) {
  std::vector<KeyPath> paths;
  for (int corner = 0; corner < ZoneCorners; ++corner) {
    for (const char* axis : {"x", "y", "z"}) {
      paths.push_back({"state", "zoning", zone, "point" + std::to_string(corner), axis});
    }
  }
  return paths;
}

bool IsGain(const std::string& name) {
  return IsOneOf(name, {"zone_inclusion_max_gain", "zone_exclusion_min_gain", "zone_undefined_min_gain"});
}

bool IsFlagWord(const std::string& name) {
  return IsOneOf(name, {"zone_definition_flags", "zone_enable_flags", "zone_type_flags", "zone_permanence_flags"});
}

bool StoreByte(const PropertyRequest& request) {
  const std::uint8_t value = request.Payload(1).U8();
  const std::optional<std::string> text = request.TextOf(value);
  return (text || IsGain(request.name)) &&
         request.mock.SetString(ZoningPath(request.key), text.value_or(std::to_string(value)));
}

bool StoreFlags(Mock& mock, const std::string& key, std::uint64_t flags) {
  return mock.SetString(ZoningPath(key), "0x" + utilities::ToHex(ByteWriter().U64Be(flags).View()));
}

bool EnableZone(const PropertyRequest& request) {
  ByteReader in = request.Payload(2);
  const std::uint64_t zoneBit = std::uint64_t{1} << (in.U8() % 64);
  const bool enable = in.U8() != 0;

  const std::string text = request.mock.GetString(ZoningPath("zoneEnableFlags"));
  const std::uint64_t flags = text.empty() ? 0 : ReadFlags(text);
  return StoreFlags(request.mock, "zoneEnableFlags", enable ? flags | zoneBit : flags & ~zoneBit);
}

bool StoreZone(const PropertyRequest& request) {
  ByteReader in = request.Payload(ZoneSize);
  bool stored = true;
  for (const KeyPath& path : CoordinatePaths(request.key)) {
    stored &= request.mock.SetInt(path, in.I16Be());
  }
  for (const char* attribute : ZoneAttributes) {
    stored &= request.mock.SetInt({"state", "zoning", request.key, attribute}, in.U8());
  }
  return stored;
}

bool StoreWhileConfiguring(const PropertyRequest& request) {
  switch (request.packet.payload.size()) {
    case 2:
      return request.key == "zoneEnable" && EnableZone(request);
    case sizeof(std::uint64_t):
      return StoreFlags(request.mock, request.key, request.Payload(sizeof(std::uint64_t)).U64Le());
    case ZoneSize:
      return StoreZone(request);
    default:
      return false;
  }
}

Bytes EncodeText(const PropertyRequest& request, const std::string& text) {
  if (text.empty()) {
    return {};
  }
  if (const std::optional<std::uint8_t> value = request.ValueOf(text)) {
    return {*value};
  }
  if (IsFlagWord(request.name)) {
    return ByteWriter().U64Le(ReadFlags(text)).Take();
  }
  if (IsGain(request.name)) {
    return {static_cast<std::uint8_t>(ReadInt(text, Base::Prefixed))};
  }
  return {};
}

Bytes EncodeZone(const PropertyRequest& request) {
  ByteWriter out;
  for (const KeyPath& path : CoordinatePaths(request.key)) {
    out.I16Be(static_cast<std::int16_t>(request.mock.GetInt(path)));
  }
  for (const char* attribute : ZoneAttributes) {
    out.U8(static_cast<std::uint8_t>(request.mock.GetInt({"state", "zoning", request.key, attribute})));
  }
  return out.Take();
}

}  // namespace

bool IsZoningRequest(const PropertyRequest& request) {
  return request.HasZones() && request.Has({"state", "zoning"}) &&
         (request.key == "zoneEnable" || request.Has(ZoningPath(request.key)));
}

Outcome ApplyZoningRequest(const PropertyRequest& request) {
  if (!request.IsSet()) {
    return Outcome::Accepted;
  }
  if (request.packet.payload.size() == 1) {
    return ConfirmedIf(StoreByte(request));
  }
  const KeyPath controlMode = ZoningPath("zoningControlMode");
  if (request.mock.GetString(controlMode) != "Config" || !StoreWhileConfiguring(request)) {
    return Outcome::Accepted;
  }
  request.mock.SetString(controlMode, "Disable");
  return Outcome::Confirmed;
}

Bytes EncodeZoningValue(const PropertyRequest& request) {
  const KeyPath path = ZoningPath(request.key);
  const ValueKind kind = request.mock.Exists(path);
  if (kind == ValueKind::Text) {
    return EncodeText(request, request.mock.GetString(path));
  }
  if (kind == ValueKind::Object && utilities::Contains(request.name, "zone_definition_index")) {
    return EncodeZone(request);
  }
  return {};
}

}  // namespace zelmar::protocol::channel
