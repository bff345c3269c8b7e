// The size of the room, and where the system's parts are in it. Bars send big-endian numbers, the hub little-endian.

#include <array>
#include <bit>
#include <chrono>

#include "Device/Configuration/Properties/Families.h"

namespace zelmar::device::configuration {
namespace {

template <typename Coordinate>
RoomLimits<Coordinate> ReadLimits(ByteReader& in, Coordinate (ByteReader::*read)()) {
  return {.xLimitLeft = (in.*read)(),
          .xLimitRight = (in.*read)(),
          .yLimitNear = (in.*read)(),
          .yLimitFar = (in.*read)(),
          .zLimitDown = (in.*read)(),
          .zLimitUp = (in.*read)()};
}

void DecodeGeometry(const Command&, Response& response) {
  ByteReader in(response.payload);
  const GeometryInfoValue geometry{.limits = ReadLimits(in, &ByteReader::I32Be),
                                   .bar0 = ReadPoint(in, &ByteReader::I32Be),
                                   .bar1 = ReadPoint(in, &ByteReader::I32Be),
                                   .bar1ToBar0Orientation = in.U8()};
  SetRecordOrReject(response, WasReadExactly(in), ResponseValueType::Geometry, geometry);
}

constexpr Property GeometryInfo{
    .name = "geometry_info",
    .access = ReadOnly,
    .products = {{Qorb9, {8, 24, 8}, Since(1, 1, 206439)}},
    .decode = DecodeGeometry,
};

void DecodeSecondBar(const Command&, Response& response) {
  ByteReader in(response.payload);
  const SecondBarInfoValue bar{.bar1 = ReadPoint(in, &ByteReader::I32Be), .bar1ToBar0Orientation = in.U8()};
  SetRecordOrReject(response, WasReadExactly(in), ResponseValueType::SecondBarOrRoom, bar);
}

constexpr Property CalibratedSecondBarInfo{
    .name = "calibrated_second_bar_info",
    .access = ReadOnly,
    .products = {{Qorb9, {8, 72, 8}, Since(2, 0, 0)}},
    .decode = DecodeSecondBar,
};

void EncodeRoom(Command& command) {
  const auto values = RequireExactValues(command, 10, "this function requires 10 integers as its arguments. ");
  for (const int coordinate : values.first(9)) {
    command.payload.I32Be(coordinate);
  }
  command.payload.U8(LowByte(values.back()));
}

void DecodeRoom(const Command& command, Response& response) {
  ByteReader in(response.payload);
  const SecondBarInfoValue room{.limits = ReadLimits(in, &ByteReader::I32Be),
                                .bar1 = ReadPoint(in, &ByteReader::I32Be),
                                .bar1ToBar0Orientation = in.U8()};
  // A bar need not repeat the record when it confirms a set.
  const bool whole = WasReadExactly(in);
  SetRecordOrReject(response, whole || command.IsSet(), ResponseValueType::SecondBarOrRoom,
                    whole ? room : SecondBarInfoValue{});
}

constexpr Property RoomDimensionsInternal{
    .name = "room_dimensions_internal",
    .access = ReadWrite,
    .products = {{Qorb9, {8, 23, 8}, Since(2, 0, 0)}},
    .hidden = true,
    .firstRetryDelay = std::chrono::seconds{2},
    .encode = EncodeRoom,
    .decode = DecodeRoom,
};

// The two halves of RoomDimensionsInternal, through which the device object reads and writes them. They are declared
// for the catalogue.
constexpr Property RoomDimensions{
    .name = "room_dimensions",
    .access = ReadWrite,
    .products = {{Qorb9, {}, Since(2, 0, 0)}},
    .encode = EncodeOnlyByte,
};

constexpr Property SecondBarInfo{
    .name = "second_bar_info",
    .access = ReadWrite,
    .products = {{Qorb9, {}, Since(2, 0, 0)}},
    .encode = EncodeOnlyByte,
};

Point<double> ReadSensor(ByteReader& in) {
  const auto read = [&in] { return std::bit_cast<double>(in.U64Le()); };
  return {.x = read(), .y = read(), .z = read()};
}

// All but the logical bar id.
ComponentGeometry ReadPlacement(ByteReader& in) {
  return {.position = ReadPoint(in, &ByteReader::I64Le),
          .orientation = in.I64Le(),
          .accelerometer = ReadSensor(in),
          .magnetometer = ReadSensor(in)};
}

void ReadComponents(ByteReader& in, std::span<ComponentGeometry> components) {
  for (ComponentGeometry& component : components) {
    component = ReadPlacement(in);
    component.logicalBarId = in.U8();
  }
}

void DecodeVexaGeometry(const Command&, Response& response) {
  ByteReader in(response.payload);
  VexaGeometryValue geometry;
  ReadComponents(in, geometry.bars);
  ReadComponents(in, geometry.pods);
  geometry.limits = ReadLimits(in, &ByteReader::I64Le);
  response.SetRecord(ResponseValueType::VexaGeometry, WasReadExactly(in) ? geometry : VexaGeometryValue{});
}

constexpr Property GeometryVEXAInfo{
    .name = "vexa_geometry_info",
    .access = ReadOnly,
    .products = {{VexaHub, {8, 1, 8}, Since(0, 10, 0)}},
    .decode = DecodeVexaGeometry,
};

void DecodeComponent(const Command& command, Response& response) {
  ByteReader in(response.payload);
  ComponentGeometry component = ReadPlacement(in.Skip(1));
  component.logicalBarId = in.Remaining() > 0 ? in.U8() : static_cast<std::uint8_t>(command.Index());
  if (in.Ok()) {
    response.SetRecord(ResponseValueType::ComponentInfo, component);
  } else {
    response.SetText("Invalid response data size.");
  }
}

constexpr Property ComponentInfoBase{
    .family = {"bar_0_info", "bar_1_info", "bar_2_info", "bar_3_info", "pod_0_info", "pod_1_info"},
    .access = ReadOnly,
    .products = {{VexaHub, {2, 11, 8}, Since(1, 3, 368835)}},
    .minUcpApiVersion = 2,
    .values = ValuePolicy::Always,
    .encode = EncodeIndex,
    .decode = DecodeComponent,
};

constexpr Property CalibratedComponentInfoBase{
    .family = {"bar_0_info_calibrated", "bar_1_info_calibrated", "bar_2_info_calibrated", "bar_3_info_calibrated",
               "pod_0_info_calibrated", "pod_1_info_calibrated"},
    .access = ReadOnly,
    .products = {{VexaHub, {2, 10, 8}, Since(1, 3, 368835)}},
    .minUcpApiVersion = 2,
    .values = ValuePolicy::Always,
    .encode = EncodeIndex,
    .decode = DecodeComponent,
};

void DecodeVexaRoom(const Command&, Response& response) {
  ByteReader in(response.payload);
  const VexaRoomDimensionsValue room = ReadLimits(in, &ByteReader::I64Le);
  response.SetRecord(ResponseValueType::VexaRoomDimensions, WasReadExactly(in) ? room : VexaRoomDimensionsValue{});
}

constexpr Property RoomDimensionsVEXA{
    .name = "vexa_room_dimensions",
    .access = ReadOnly,
    .range = {0, 1},
    .products = {{VexaHub, {8, 4, 8}, Since(1, 3, 368835)}},
    .minUcpApiVersion = 2,
    .decode = DecodeVexaRoom,
};

constexpr Property AccelPosition{
    .name = "accel_position",
    .access = ReadOnly,
    .products = {{VexaBar | VexaPod, {7, 18, 7}, AnyVersion, Manufacturing}},
    .decode = DecodeTextReply,
};

constexpr Property MagPosition{
    .name = "mag_position",
    .access = ReadOnly,
    .products = {{VexaBar | VexaPod, {7, 19, 7}, AnyVersion, Manufacturing}},
    .decode = DecodeTextReply,
};

// A bar can only be told to calibrate. The hub has one function that reports the state and another that starts.
void PrepareCalibration(Command& command) {
  constexpr std::uint8_t StartFunction = 13;
  if (!command.IsHub()) {
    return;
  }
  command.access = ReadWrite;
  command.range = {0, 1};
  if (command.IsSet()) {
    command.ids.function = StartFunction;
  } else {
    command.SetUcpRoute(/*toOtherChip=*/false);
  }
}

void DecodeCalibration(const Command& command, Response& response) {
  constexpr std::array States{"idle", "pending", "active", "complete", "error"};
  if (command.IsHub()) {
    response.SetText(response.payload.size() == 1 ? NameOr(States, response.payload.front(), "unknown") : "unknown");
  }
}

constexpr Property FastCalibration{
    .name = "fast_calibration",
    .access = WriteOnly,
    .range = {1, 1},
    .products = {{Qorb5, {5, 10, 5}, Since(1, 0, 0)},
                 {Qorb7, {3, 2, 16}, Since(2, 0, 0)},
                 {Qorb9, {8, 10, 8}, Since(0, 9, 0)},
                 {VexaHub, {0, 12, 8}, Since(0, 9, 0)}},
    .sentOnce = true,
    .prepare = PrepareCalibration,
    .encode = EncodeByteUnlessHub,
    .decode = DecodeCalibration,
};

}  // namespace

void RegisterGeometry(command::CommandRegistry& registry) {
  Register(registry, {&GeometryInfo, &CalibratedSecondBarInfo, &RoomDimensionsInternal, &RoomDimensions, &SecondBarInfo,
                      &GeometryVEXAInfo, &ComponentInfoBase, &CalibratedComponentInfoBase, &RoomDimensionsVEXA,
                      &AccelPosition, &MagPosition, &FastCalibration});
}

}  // namespace zelmar::device::configuration
