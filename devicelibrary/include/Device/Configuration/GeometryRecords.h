#pragma once

#include <array>
#include <cstdint>

// The structured values that describe a room and what is in it. Coordinates are the device's own, unscaled. Each
// comment names the ResponseValueType that goes with the record.
namespace zelmar::device::configuration {

template <typename Coordinate>
struct Point {
  Coordinate x{};
  Coordinate y{};
  Coordinate z{};

  bool operator==(const Point&) const = default;
};

template <typename Coordinate>
struct RoomLimits {
  Coordinate xLimitLeft{};
  Coordinate xLimitRight{};
  Coordinate yLimitNear{};
  Coordinate yLimitFar{};
  Coordinate zLimitDown{};
  Coordinate zLimitUp{};

  bool operator==(const RoomLimits&) const = default;
};

// Geometry.
struct GeometryInfoValue {
  RoomLimits<std::int32_t> limits;
  Point<std::int32_t> bar0;
  Point<std::int32_t> bar1;
  std::uint8_t bar1ToBar0Orientation = 0;  // 0 to 3: south, east, north, west.

  bool operator==(const GeometryInfoValue&) const = default;
};

// SecondBarOrRoom. A set of "room_dimensions_internal" takes these ten numbers, in this order.
struct SecondBarInfoValue {
  RoomLimits<std::int32_t> limits;
  Point<std::int32_t> bar1;
  std::uint8_t bar1ToBar0Orientation = 0;

  bool operator==(const SecondBarInfoValue&) const = default;
};

// ComponentInfo.
struct ComponentGeometry {
  Point<std::int64_t> position;
  std::int64_t orientation = 0;
  Point<double> accelerometer;
  Point<double> magnetometer;
  std::uint8_t logicalBarId = 0;

  bool operator==(const ComponentGeometry&) const = default;
};

// VexaRoomDimensions.
using VexaRoomDimensionsValue = RoomLimits<std::int64_t>;

// VexaGeometry.
struct VexaGeometryValue {
  std::array<ComponentGeometry, 4> bars;
  std::array<ComponentGeometry, 2> pods;
  RoomLimits<std::int64_t> limits;

  bool operator==(const VexaGeometryValue&) const = default;
};

// ZoneDefinition.
struct ZoneDefinitionValue {
  std::array<Point<std::int16_t>, 8> points;
  std::uint8_t bitShift = 0;
  std::uint8_t zonePriority = 0;
  std::uint8_t numberOfVertices = 0;
  std::uint8_t zoneIndex = 0;

  bool operator==(const ZoneDefinitionValue&) const = default;
};

// TalkerPosition.
using TalkerPositionValue = Point<std::int32_t>;

// BarPositionOverride.
struct BarPositionOverrideValue {
  std::uint8_t orientation = 0;
  std::uint8_t rotation = 0;
  Point<std::int32_t> position;

  bool operator==(const BarPositionOverrideValue&) const = default;
};

// BubbleLocation.
struct BubbleLocationValue {
  Point<std::int32_t> position;
  std::uint32_t power = 0;

  bool operator==(const BubbleLocationValue&) const = default;
};

// ExtendedLocation.
struct ExtendedLocationValue {
  enum Flag : std::uint16_t {
    FarEnd = 1U << 0,
    Noise = 1U << 1,
    Speaker = 1U << 2,
    VoiceAmpSignal = 1U << 3,
    VoiceActivityDetected = 1U << 4,
  };

  bool Has(Flag flag) const { return (flags & flag) != 0; }

  Point<std::int32_t> position;
  std::uint32_t bpLevelSmooth = 0;
  std::uint32_t bpLevelRaw = 0;
  std::uint16_t flags = 0;

  bool operator==(const ExtendedLocationValue&) const = default;
};

// TdoaLocation: a location with the time differences of arrival behind it.
struct TdoaLocationValue {
  ExtendedLocationValue location;
  std::int32_t tdoaX = 0;
  std::int32_t tdoaY = 0;
  std::uint16_t tdoaAux = 0;
  std::int32_t singleBarTdoaX = 0;
  std::int32_t singleBarTdoaY = 0;
  std::int32_t singleBarAux1 = 0;
  std::int32_t singleBarAux2 = 0;
  std::uint16_t singleBarAux3 = 0;

  bool operator==(const TdoaLocationValue&) const = default;
};

// VexaBubbleDebug.
struct VexaBubbleDebugValue {
  std::uint32_t debug0 = 0;
  std::uint32_t debug1 = 0;
  std::uint32_t debug2 = 0;

  bool operator==(const VexaBubbleDebugValue&) const = default;
};

}  // namespace zelmar::device::configuration
