// Where a bar listens: the limits of its pickup, its zones, and the presentation mode.

#include "Device/Configuration/Properties/Families.h"
#include "Utilities/BoundedTypes/value.h"

namespace zelmar::device::configuration {
namespace {

void EncodeZoneLimit(Command& command) { command.payload.U16Be(LowWord(RequireValueInRange(command))); }

constexpr Property XLimitLeft{
    .name = "x_limit_left",
    .access = ReadWrite,
    .range = {-2250, 2250},
    .products = {{Qorb5, {33, 10, 5}, Never}},
    .encode = EncodeZoneLimit,
    .decode = DecodeI16BigEndian,
};

constexpr Property XLimitRight{
    .name = "x_limit_right",
    .access = ReadWrite,
    .range = {-2250, 2250},
    .products = {{Qorb5, {33, 11, 5}, Never}},
    .encode = EncodeZoneLimit,
    .decode = DecodeI16BigEndian,
};

constexpr Property YLimitNear{
    .name = "y_limit_near",
    .access = ReadWrite,
    .range = {0, 4500},
    .products = {{Qorb5, {33, 12, 5}, Never}},
    .encode = EncodeZoneLimit,
    .decode = DecodeI16BigEndian,
};

constexpr Property YLimitFar{
    .name = "y_limit_far",
    .access = ReadWrite,
    .range = {0, 4500},
    .products = {{Qorb5, {33, 13, 5}, Never}},
    .encode = EncodeZoneLimit,
    .decode = DecodeI16BigEndian,
};

constexpr Property ZLimitHigh{
    .name = "z_limit_high",
    .access = ReadWrite,
    .range = {750, 2080},
    .products = {{Qorb5, {33, 14, 5}, Never}},
    .encode = EncodeZoneLimit,
    .decode = DecodeI16BigEndian,
};

constexpr Property ZLimitLow{
    .name = "z_limit_low",
    .access = ReadWrite,
    .range = {750, 2080},
    .products = {{Qorb5, {33, 15, 5}, Never}},
    .encode = EncodeZoneLimit,
    .decode = DecodeI16BigEndian,
};

constexpr Property ZoningFlags{
    .name = "zoning_flags",
    .access = ReadWrite,
    .range = {0, 65535},
    .products = {{Qorb5, {33, 8, 5}, Never}},
    .encode = EncodeZoneLimit,
    .decode = DecodeI16BigEndian,
};

constexpr Property XBubbleDistance{
    .name = "maximum_bubble_distance_x",
    .access = ReadWrite,
    .range = {0, 100},
    .products = {{Qorb7, {3, 16, 16}, Since(2, 0, 0)}},
};

constexpr Property YBubbleDistance{
    .name = "maximum_bubble_distance_y",
    .access = ReadWrite,
    .range = {0, 100},
    .products = {{Qorb7, {3, 17, 16}, Since(2, 0, 0)}},
};

constexpr Property ZoningControlMode{
    .name = "zoning_control_mode",
    .access = ReadWrite,
    .range = {0, 2},
    .texts = {{0, "Disable"}, {1, "Enable"}, {2, "Config"}},
    .products = {{Qorb9, {33, 0, 8}, Since(1, 3, 0)}},
    .hidden = true,
};

constexpr Property ZoningMasterSwitch{
    .name = "zoning_master_switch",
    .access = ReadWrite,
    .range = {0, 1},
    .texts = {{0, "Off"}, {1, "On"}},
    .products = {{Qorb9, {33, 1, 8}, Since(1, 3, 0)}},
    .hidden = true,
};

void EncodeZoneEnable(Command& command) {
  constexpr int LastZone = 63;
  const auto values =
      RequireValues(command, 2, "this function requires the zone index and state integers as its arguments. ");
  utilities::CheckBounds(0, LastZone, values[0]);
  utilities::CheckBounds(0, 1, values[1]);
  AppendLowBytes(command, values);
}

constexpr Property ZoneEnable{
    .name = "zone_enable",
    .access = WriteOnly,
    .range = {1, 1},
    .products = {{Qorb9, {33, 2, 8}, Since(1, 3, 0)}},
    .hidden = true,
    .encode = EncodeZoneEnable,
};

void EncodeZoneDefinition(Command& command) {
  constexpr std::size_t Coordinates = 24;
  const auto values = RequireExactValues(
      command, Coordinates + 3,
      "this function requires the x,y,z byte values for each of the zone's 8 points, plus the byte values of the "
      "'bit shift', 'zone priority' and 'number of vertices'(27 values). ");
  for (const int coordinate : values.first(Coordinates)) {
    command.payload.I16Be(static_cast<std::int16_t>(coordinate));
  }
  AppendLowBytes(command, values.subspan(Coordinates));
}

void DecodeZoneDefinition(const Command& command, Response& response) {
  ByteReader in(response.payload);
  ZoneDefinitionValue zone;
  for (auto& point : zone.points) {
    point = ReadPoint(in, &ByteReader::I16Be);
  }
  zone.bitShift = in.U8();
  zone.zonePriority = in.U8();
  zone.numberOfVertices = in.U8();
  zone.zoneIndex = static_cast<std::uint8_t>(command.Index());
  if (WasReadExactly(in)) {
    response.SetRecord(ResponseValueType::ZoneDefinition, zone);
  } else {
    response.SetInteger(NoValue);
  }
}

constexpr Property ZoneDefinitionBase{
    .family = {"zone_definition_index0", "zone_definition_index1", "zone_definition_index2", "zone_definition_index3",
               "zone_definition_index4", "zone_definition_index5", "zone_definition_index6", "zone_definition_index7"},
    .access = ReadWrite,
    .range = {1, 1},
    .products = {{Qorb9, {33, 32, 8}, Since(1, 3, 0)}},
    .hidden = true,
    .prepare = AddIndexToFunction,
    .encode = EncodeZoneDefinition,
    .decode = DecodeZoneDefinition,
};

// One bit for each of 64 zones. One value is the word's low half; several are its bytes, the most significant first.
void EncodeZoneFlags(Command& command) {
  const std::vector<int>& values = command.Values();
  if (values.size() > sizeof(std::uint64_t)) {
    Refuse("this function requires a UINT64 as its argument. ");
  }
  std::uint64_t flags = 0;
  for (const int value : values) {
    flags = flags << 8 | LowByte(value);
  }
  command.payload.U64Le(values.size() == 1 ? static_cast<std::uint32_t>(values.front()) : flags);
}

void DecodeZoneFlags(const Command&, Response& response) {
  ByteReader in(response.payload);
  if (in.Remaining() == sizeof(std::int64_t)) {
    response.SetInteger64(in.I64Le());
  } else {
    response.SetInteger(NoValue);
  }
}

constexpr Property ZoneDefinitionFlags{
    .name = "zone_definition_flags",
    .access = ReadWrite,
    .range = {1, 1},
    .products = {{Qorb9, {33, 16, 8}, Since(1, 3, 0)}},
    .hidden = true,
    .encode = EncodeZoneFlags,
    .decode = DecodeZoneFlags,
};

constexpr Property ZoneEnableFlags{
    .name = "zone_enable_flags",
    .access = ReadWrite,
    .range = {1, 1},
    .products = {{Qorb9, {33, 17, 8}, Since(1, 3, 0)}},
    .hidden = true,
    .encode = EncodeZoneFlags,
    .decode = DecodeZoneFlags,
};

constexpr Property ZoneTypeFlags{
    .name = "zone_type_flags",
    .access = ReadWrite,
    .range = {1, 1},
    .products = {{Qorb9, {33, 18, 8}, Since(1, 3, 0)}},
    .hidden = true,
    .encode = EncodeZoneFlags,
    .decode = DecodeZoneFlags,
};

constexpr Property ZonePermanenceFlags{
    .name = "zone_permanence_flags",
    .access = ReadWrite,
    .range = {1, 1},
    .products = {{Qorb9, {33, 19, 8}, Since(1, 3, 0)}},
    .hidden = true,
    .encode = EncodeZoneFlags,
    .decode = DecodeZoneFlags,
};

void DecodeZoneGain(const Command&, Response& response) {
  response.SetInteger(response.payload.empty() ? NoValue : ByteReader(response.payload).I8());
}

constexpr Property ZoneInclusionMaxGain{
    .name = "zone_inclusion_max_gain",
    .access = ReadWrite,
    .range = {-12, 12},
    .products = {{Qorb9, {33, 20, 8}, Since(1, 3, 0)}},
    .hidden = true,
    .encode = EncodeOnlyByte,
    .decode = DecodeZoneGain,
};

constexpr Property ZoneExclusionMinGain{
    .name = "zone_exclusion_min_gain",
    .access = ReadWrite,
    .range = {-12, 12},
    .products = {{Qorb9, {33, 21, 8}, Since(1, 3, 0)}},
    .hidden = true,
    .encode = EncodeOnlyByte,
    .decode = DecodeZoneGain,
};

constexpr Property ZoneUndefinedMinGain{
    .name = "zone_undefined_min_gain",
    .access = ReadWrite,
    .range = {-12, 12},
    .products = {{Qorb9, {33, 22, 8}, Since(1, 3, 0)}},
    .hidden = true,
    .encode = EncodeOnlyByte,
    .decode = DecodeZoneGain,
};

constexpr Property PresentationMode{
    .name = "presentation_mode",
    .access = ReadWrite,
    .range = {0, 2},
    .texts = {{0, "Off"}, {1, "Active"}, {2, "Configuration"}},
    .products = {{Qorb5, {33, 1, 5}, Since(2, 7, 0)},
                 {Qorb7, {1, 16, 2}, Since(2, 0, 0)},
                 {Qorb9, {8, 16, 8}, Never},
                 {VexaHub, {8, 0, 8}, Since(2, 0, 0)}},
};

constexpr Property PresentationModeEnable{
    .name = "presentation_mode_enabled_state",
    .access = ReadWrite,
    .range = {0, 1},
    .texts = {{0, "Disabled"}, {1, "Enabled"}},
    .products = {{Qorb5, {33, 0, 5}, Since(2, 7, 0)},
                 {Qorb7, {1, 8, 2}, Since(2, 0, 0)},
                 {Qorb9, {8, 8, 8}, Never},
                 {VexaHub, {8, 0, 8}, Since(2, 0, 0)}},
};

constexpr Property PresenterBar{
    .name = "presenter_bar_id",
    .access = ReadWrite,
    .range = {0, 1},
    .texts = {{0, "0"}, {1, "1"}},
    .products = {{Qorb7, {1, 17, 2}, Since(2, 0, 0)}},
};

}  // namespace

void RegisterZoning(command::CommandRegistry& registry) {
  Register(registry, {&XLimitLeft, &XLimitRight, &YLimitNear, &YLimitFar, &ZLimitHigh, &ZLimitLow, &ZoningFlags,
                      &XBubbleDistance, &YBubbleDistance});
  Register(registry, {&ZoningControlMode, &ZoningMasterSwitch, &ZoneEnable, &ZoneDefinitionBase, &ZoneDefinitionFlags,
                      &ZoneEnableFlags, &ZoneTypeFlags, &ZonePermanenceFlags, &ZoneInclusionMaxGain,
                      &ZoneExclusionMinGain, &ZoneUndefinedMinGain});
  Register(registry, {&PresentationMode, &PresentationModeEnable, &PresenterBar});
}

}  // namespace zelmar::device::configuration
