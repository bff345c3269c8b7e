#include "Protocol/Mock/Rules/GeometryRules.h"

#include <algorithm>
#include <array>
#include <bit>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "Protocol/Mock/StateKeys.h"
#include "Utilities/ByteWriter.h"
#include "Utilities/Substrings.h"

namespace zelmar::protocol::channel {
namespace {

using utilities::ByteReader;
using utilities::Bytes;
using utilities::ByteWriter;
using utilities::Contains;

using Fields = std::span<const char* const>;

constexpr std::array Axes{"x", "y", "z"};
constexpr std::array Limits{"x_limit_left", "x_limit_right", "y_limit_near",
                            "y_limit_far",  "z_limit_down",  "z_limit_up"};
constexpr std::array FirstBarAxes{"bar0_x", "bar0_y", "bar0_z"};
constexpr std::array SecondBarAxes{"bar1_x", "bar1_y", "bar1_z"};
constexpr char Orientation[] = "orientation_to_bar0";
constexpr char SecondBarOrientation[] = "bar1_orientation_to_bar0";

// One object under "state".
class StateObject {
 public:
  StateObject(const PropertyRequest& request, std::string key) : mock_(request.mock), key_(std::move(key)) {}

  ValueKind Kind(const std::string& field) const { return mock_.Exists(PathOf(field)); }
  std::int32_t Int(const std::string& field) const { return mock_.GetInt(PathOf(field)); }
  bool Store(const std::string& field, std::int32_t value) const { return mock_.SetInt(PathOf(field), value); }

  bool HoldsInteger(const std::string& field) const {
    const ValueKind kind = Kind(field);
    return kind == ValueKind::SignedInteger || kind == ValueKind::UnsignedInteger;
  }

  bool StoreAll(Fields fields, std::span<const std::int32_t> values) const {
    bool stored = true;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      stored &= Store(fields[i], values[i]);
    }
    return stored;
  }

  // `encoding` is one of the writer's functions for a signed number.
  template <typename Number>
  void Write(ByteWriter& out, ByteWriter& (ByteWriter::*encoding)(Number), Fields fields) const {
    for (const char* field : fields) {
      (out.*encoding)(static_cast<Number>(Int(field)));
    }
  }

  // An orientation is stored as a number or as a compass point.
  std::uint8_t OrientationAt(const std::string& field) const {
    if (HoldsInteger(field)) {
      return static_cast<std::uint8_t>(Int(field));
    }
    constexpr std::array<std::string_view, 4> Points{"SOUTH", "EAST", "NORTH", "WEST"};
    const auto point = std::ranges::find(Points, mock_.GetString(PathOf(field)));
    return point == Points.end() ? 0 : static_cast<std::uint8_t>(point - Points.begin());
  }

  // The factory values keep the second bar's orientation under another key than the one that is looked for first.
  std::string FieldOr(const std::string& field, const std::string& fallback) const {
    return Kind(field) == ValueKind::Absent ? fallback : field;
  }

 private:
  KeyPath PathOf(const std::string& field) const { return {"state", key_, field}; }

  Mock& mock_;
  const std::string key_;
};

template <std::size_t Count>
std::array<std::int32_t, Count> ReadNumbers(ByteReader& in) {
  std::array<std::int32_t, Count> numbers{};
  std::ranges::generate(numbers, [&] { return in.I32Be(); });
  return numbers;
}

bool AllZero(std::span<const std::int32_t> numbers) {
  return std::ranges::all_of(numbers, [](std::int32_t number) { return number == 0; });
}

void WriteLocation(const PropertyRequest& request, ByteWriter& out) {
  StateObject(request, "locationInformation").Write(out, &ByteWriter::I32Le, std::array{"x", "y", "z", "power"});
}

void WriteLevelsAndFlags(const PropertyRequest& request, ByteWriter& out, bool littleEndian) {
  const auto word = littleEndian ? &ByteWriter::I32Le : &ByteWriter::I32Be;
  const StateObject extended(request, "locationInfoext");
  StateObject(request, "locationInformation").Write(out, word, Axes);
  extended.Write(out, word, std::array{"bp_level_smooth", "bp_level_raw"});
  extended.Write(out, littleEndian ? &ByteWriter::I16Le : &ByteWriter::I16Be, std::array{"flags"});
}

void WriteExtendedLocation(const PropertyRequest& request, ByteWriter& out) {
  WriteLevelsAndFlags(request, out, /*littleEndian=*/IsVexaType(request.type));
}

void WriteTdoaLocation(const PropertyRequest& request, ByteWriter& out) {
  WriteLevelsAndFlags(request, out, /*littleEndian=*/false);
  const StateObject tdoa(request, "locationInfoTdoa");
  tdoa.Write(out, &ByteWriter::I32Be, std::array{"tdoa_x", "tdoa_y"});
  tdoa.Write(out, &ByteWriter::I16Be, std::array{"tdoa_z"});
  StateObject(request, "locationInformationTdoa")
      .Write(out, &ByteWriter::I32Be, std::array{"tdoa_x_b0", "tdoa_x_b1", "tdoa_y_b0", "tdoa_y_b1"});
  out.Zeros(2);
}

// Position, orientation and sensor readings of a bar or pod. A sensor has one number for each axis, or one for all.
void WritePlacement(const StateObject& object, const std::string& prefix, const std::string& orientation,
                    ByteWriter& out) {
  for (const char* axis : Axes) {
    out.I64Le(object.Int(prefix + axis));
  }
  out.I64Le(object.Int(orientation));
  for (const std::string& sensor : {prefix + "accelerometer", prefix + "magnetometer"}) {
    for (const char* axis : Axes) {
      const std::string ofAxis = sensor + "_" + axis;
      const double reading = object.Int(object.HoldsInteger(ofAxis) ? ofAxis : sensor);
      out.U64Le(std::bit_cast<std::uint64_t>(reading));
    }
  }
}

// `component` is "bar0" to "bar3", "pod0" or "pod1".
void WriteCalibratedPlacement(const StateObject& geometry, const std::string& component, ByteWriter& out) {
  const std::string orientation = component + "_to_bar0_orientation";
  WritePlacement(geometry, component + "_",
                 component == "bar1" ? geometry.FieldOr(orientation, SecondBarOrientation) : orientation, out);
}

void WriteVexaGeometry(const PropertyRequest& request, ByteWriter& out) {
  const StateObject geometry(request, "vexaGeometryInfo");
  for (const std::string component : {"bar0", "bar1", "bar2", "bar3", "pod0", "pod1"}) {
    WriteCalibratedPlacement(geometry, component, out);
    out.U8(static_cast<std::uint8_t>(geometry.Int(component + "_logical_bar_id")));
  }
  geometry.Write(out, &ByteWriter::I64Le, Limits);
}

void WriteBarOrPodInfo(const PropertyRequest& request, ByteWriter& out) {
  const int number = BarOrPodNumber(request.name);
  out.U8(static_cast<std::uint8_t>(number));
  if (Contains(request.name, "_calibrated")) {
    const std::string kind = Contains(request.name, "bar_") ? "bar" : "pod";
    WriteCalibratedPlacement(StateObject(request, "vexaGeometryInfo"), kind + std::to_string(number), out);
  } else {
    WritePlacement(StateObject(request, BarPodInfoKey(request.name)), "", Orientation, out);
  }
}

void WriteBarPosition(const StateObject& bar, ByteWriter& out) {
  bar.Write(out, &ByteWriter::I32Be, Axes);
  out.U8(bar.OrientationAt(Orientation));
}

// A position that the user gave the second bar replaces the measured one.
void WriteDualBarGeometry(const PropertyRequest& request, ByteWriter& out) {
  const StateObject geometry(request, "geometryInfo");
  geometry.Write(out, &ByteWriter::I32Be, Limits);
  geometry.Write(out, &ByteWriter::I32Be, FirstBarAxes);

  const StateObject given(request, "secondBarInfo");
  if (std::ranges::any_of(Axes, [&](const char* axis) { return given.Int(axis) != 0; })) {
    WriteBarPosition(given, out);
  } else {
    geometry.Write(out, &ByteWriter::I32Be, SecondBarAxes);
    out.U8(geometry.OrientationAt(geometry.FieldOr(SecondBarOrientation, Orientation)));
  }
}

void WriteUserRoom(const PropertyRequest& request, ByteWriter& out) {
  StateObject(request, "userRoomDimensions").Write(out, &ByteWriter::I32Be, Limits);
  WriteBarPosition(StateObject(request, "secondBarInfo"), out);
}

void WriteCalibratedSecondBar(const PropertyRequest& request, ByteWriter& out) {
  WriteBarPosition(StateObject(request, "calibratedSecondBarInfo"), out);
}

void WriteVexaRoom(const PropertyRequest& request, ByteWriter& out) {
  StateObject(request, "roomDimensions").Write(out, &ByteWriter::I64Le, Limits);
}

using Form = void (*)(const PropertyRequest&, ByteWriter&);

constexpr std::pair<std::string_view, Form> Forms[] = {
    {"location_information", WriteLocation},     {"location_infoext", WriteExtendedLocation},
    {"location_info_tdoa", WriteTdoaLocation},   {"vexa_geometry_info", WriteVexaGeometry},
    {"room_dimensions_internal", WriteUserRoom}, {"calibrated_second_bar_info", WriteCalibratedSecondBar},
    {"vexa_room_dimensions", WriteVexaRoom},
};

Form FindForm(const std::string& name) {
  for (const auto& [formName, form] : Forms) {
    if (name == formName) {
      return form;
    }
  }
  if (Contains(name, "geometry_info")) {
    return WriteDualBarGeometry;
  }
  return IsBarOrPodInfoKey(name) ? WriteBarOrPodInfo : nullptr;
}

}  // namespace

bool StoreBarOrPodInfo(const PropertyRequest& request) {
  constexpr std::size_t RecordSize = 28;
  constexpr std::pair<const char*, std::size_t> FieldWidths[] = {
      {"x", 4},
      {"y", 4},
      {"z", 4},
      {Orientation, 1},
      {"mount_type", 1},
      {"wall_mount_fine", 4},
      {"wall_mount_gross", 1},
      {"ceiling_mount_gross", 1},
      {"accelerometer", 4},
      {"magnetometer", 4},
  };

  ByteReader in = request.Payload(RecordSize);
  const StateObject info(request, request.key);
  bool stored = true;
  for (const auto& [field, width] : FieldWidths) {
    stored &= info.Store(field, width == 1 ? in.U8() : in.I32Be());
  }
  return stored;
}

// Limits alone are the user's room, a position alone is that of the second bar, and both are the measured room.
bool StoreRoomDimensions(const PropertyRequest& request) {
  constexpr std::size_t RecordSize = 37;
  ByteReader in = request.Payload(RecordSize);
  const auto limits = ReadNumbers<Limits.size()>(in);
  const auto position = ReadNumbers<Axes.size()>(in);
  const std::uint8_t orientation = in.U8();

  bool stored = true;
  if (AllZero(position)) {
    stored = StateObject(request, "userRoomDimensions").StoreAll(Limits, limits);
  } else if (!AllZero(limits)) {
    const StateObject room(request, "roomDimensionsInternal");
    stored =
        room.StoreAll(Limits, limits) && room.StoreAll(SecondBarAxes, position) && room.Store(Orientation, orientation);
  }
  if (AllZero(limits)) {
    const StateObject bar(request, "secondBarInfo");
    stored &= bar.StoreAll(Axes, position) && bar.Store(Orientation, orientation);
  }
  return stored;
}

std::optional<Bytes> EncodeGeometry(const PropertyRequest& request) {
  const Form form = FindForm(request.name);
  if (form == nullptr) {
    return std::nullopt;
  }
  ByteWriter out;
  form(request, out);
  return out.Take();
}

}  // namespace zelmar::protocol::channel
