#include "addon/PropertyValues.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "Device/Configuration/AudioRecords.h"
#include "Device/Configuration/DeviceRecords.h"
#include "Device/Configuration/GeometryRecords.h"
#include "Utilities/Console.h"
#include "Utilities/Format.h"
#include "Utilities/Substrings.h"
#include "addon/AddonInstanceData.h"

namespace zelmar::addon {
namespace {

namespace records = device::configuration;
using device::command::Response;
using device::command::ResponseValueType;
using Napi::Object;

constexpr std::int64_t MaxSafeInteger = (std::int64_t{1} << 53) - 1;

struct Reading {
  const Response& response;
  const std::string& name;
};

Object AddObject(Object parent, const std::string& key) {
  const Object child = Object::New(parent.Env());
  parent.Set(key, child);
  return child;
}

// Scalars

void AddText(Object result, const Reading& reading) { result.Set("string", reading.response.text); }

void AddNumber(Object result, const Reading& reading, Napi::Value number) {
  result.Set("number", number);
  if (!reading.response.text.empty()) {
    AddText(result, reading);
  }
}

void AddInteger(Object result, const Reading& reading) {
  AddNumber(result, reading, Napi::Number::New(result.Env(), reading.response.integer));
}

Napi::Value ToNumberOrBigInt(Napi::Env env, std::int64_t value, const std::string& name) {
  if (name == "zoom_value") {
    return Napi::Number::From(env, value);
  }
  if (value > MaxSafeInteger) {
    utilities::PrintLine("64long: " + std::to_string(value));
    return Napi::BigInt::New(env, value);
  }
  if (name == "real_time_clock") {
    return Napi::Number::From(env, static_cast<std::uint64_t>(value));
  }
  if (value < -MaxSafeInteger) {
    return Napi::BigInt::New(env, value);  // A word of flags with the top one set. A number would lose the low ones.
  }
  return Napi::Number::From(env, value);
}

void AddInteger64(Object result, const Reading& reading) {
  AddNumber(result, reading, ToNumberOrBigInt(result.Env(), reading.response.integer64, reading.name));
}

void AddDeviceStatus(Object result, const Reading& reading) {
  const auto status = reading.response.GetRecord<records::DeviceStatusValue>();
  if (reading.response.payload.size() == status.bytes.size()) {
    result.Set("string", "0x" + utilities::ToHex(status.bytes, " 0x") + " ");
  } else {
    AddText(result, reading);  // The decoder's complaint.
  }
}

// Pieces of the structured values

template <typename Coordinate>
void SetPoint(Object target, const records::Point<Coordinate>& point, const std::string& prefix = {}) {
  target.Set(prefix + "x", point.x);
  target.Set(prefix + "y", point.y);
  target.Set(prefix + "z", point.z);
}

template <typename Coordinate>
void SetLimits(Object target, const records::RoomLimits<Coordinate>& limits) {
  target.Set("x_limit_left", limits.xLimitLeft);
  target.Set("x_limit_right", limits.xLimitRight);
  target.Set("y_limit_near", limits.yLimitNear);
  target.Set("y_limit_far", limits.yLimitFar);
  target.Set("z_limit_down", limits.zLimitDown);
  target.Set("z_limit_up", limits.zLimitUp);
}

void SetSecondBar(Object target, const records::Point<std::int32_t>& position, std::uint8_t orientation) {
  constexpr std::array Directions{"SOUTH", "EAST", "NORTH", "WEST"};
  SetPoint(target, position, "bar1_");
  target.Set("bar1_to_bar0_orientation", orientation < Directions.size() ? Directions[orientation] : "UNKNOWN");
}

void SetLevelsAndFlags(Object target, const records::ExtendedLocationValue& location) {
  using enum records::ExtendedLocationValue::Flag;
  target.Set("bp_level_smooth", location.bpLevelSmooth);
  target.Set("bp_level_raw", location.bpLevelRaw);
  target.Set("bp_far_end", location.Has(FarEnd));
  target.Set("bp_noise", location.Has(Noise));
  target.Set("bp_speaker", location.Has(Speaker));
  target.Set("bp_voice_amp_signal", location.Has(VoiceAmpSignal));
  target.Set("bp_voice_activity_detected", location.Has(VoiceActivityDetected));
}

// Audio bars

void AddBubbleLocation(Object result, const Reading& reading) {
  const auto value = reading.response.GetRecord<records::BubbleLocationValue>();
  const Object location = AddObject(result, "location");
  SetPoint(location, value.position);
  location.Set("power", value.power);
}

void AddExtendedLocation(Object result, const Reading& reading) {
  const auto value = reading.response.GetRecord<records::ExtendedLocationValue>();
  const Object location = AddObject(result, "location_ex");
  SetPoint(location, value.position);
  SetLevelsAndFlags(location, value);
}

void AddTdoaLocation(Object result, const Reading& reading) {
  const auto value = reading.response.GetRecord<records::TdoaLocationValue>();
  const Object location = AddObject(result, "location_tdoa");
  SetPoint(location, value.location.position);
  SetPoint(location, records::Point<std::int32_t>{.x = value.tdoaX, .y = value.tdoaY, .z = 0}, "tdoa_");
  SetLevelsAndFlags(location, value.location);
  location.Set("single_bar_tdoa_x", value.singleBarTdoaX);
  location.Set("single_bar_tdoa_y", value.singleBarTdoaY);
}

void AddGeometry(Object result, const Reading& reading) {
  const auto value = reading.response.GetRecord<records::GeometryInfoValue>();
  const Object geometry = AddObject(result, "geometry");
  SetLimits(geometry, value.limits);
  SetPoint(geometry, value.bar0, "bar0_");
  SetSecondBar(geometry, value.bar1, value.bar1ToBar0Orientation);
}

void AddZoneDefinition(Object result, const Reading& reading) {
  const auto zone = reading.response.GetRecord<records::ZoneDefinitionValue>();
  for (std::size_t index = 0; index < zone.points.size(); ++index) {
    SetPoint(AddObject(result, "point" + std::to_string(index)), zone.points[index]);
  }
  result.Set("bitShift", zone.bitShift);
  result.Set("zonePriority", zone.zonePriority);
  result.Set("numberOfVertices", zone.numberOfVertices);
}

// The device keeps the room and the second bar in one record, and each name shows its own half.
void AddSecondBarOrRoom(Object result, const Reading& reading) {
  const auto value = reading.response.GetRecord<records::SecondBarInfoValue>();
  const Object room = AddObject(result, "room_dimensions");
  if (reading.name == "room_dimensions") {
    SetLimits(room, value.limits);
  } else if (utilities::Contains(reading.name, "second_bar_info")) {
    SetSecondBar(room, value.bar1, value.bar1ToBar0Orientation);
  }
}

void AddMicrophoneEq(Object result, const Reading& reading) {
  const auto value = reading.response.GetRecord<records::MicrophoneEqResult>();
  const Object gains = AddObject(result, "microphone_eq");
  gains.Set("low", value.low);
  gains.Set("mid", value.mid);
  gains.Set("high", value.high);
}

// VEXA systems

Object AddComponent(Object parent, const std::string& key, const records::ComponentGeometry& value) {
  const Object component = AddObject(parent, key);
  SetPoint(component, value.position);
  component.Set("orientation", value.orientation);
  component.Set("logical_bar_id", value.logicalBarId);
  SetPoint(AddObject(component, "accelerometer"), value.accelerometer);
  SetPoint(AddObject(component, "magnetometer"), value.magnetometer);
  return component;
}

// Undefined if the application has set no resolver, or if that throws.
Napi::Value AskResolver(Napi::Value accelerometer) {
  const Napi::Env env = accelerometer.Env();
  const Napi::FunctionReference& resolver = AddonInstanceData::Of(env).wallMountGrossResolver;
  try {
    return resolver.IsEmpty() ? env.Undefined() : resolver.Value().Call(env.Global(), {accelerometer});
  } catch (const Napi::Error&) {
    return env.Undefined();
  }
}

void SetMounting(Object component) {
  const Napi::Value answer = AskResolver(component.Get("accelerometer"));
  if (answer.IsNumber()) {
    component.Set("wall_mount_gross", answer);
  } else if (answer.IsObject()) {
    for (const char* key : {"mount_type", "wall_mount_gross", "ceiling_mount_gross"}) {
      if (const Napi::Value value = answer.As<Object>().Get(key); value.IsNumber()) {
        component.Set(key, value);
      }
    }
  }
}

void AddVexaGeometry(Object result, const Reading& reading) {
  const auto value = reading.response.GetRecord<records::VexaGeometryValue>();
  const Object geometry = AddObject(result, "vexa_geometry_info");
  SetLimits(geometry, value.limits);
  const auto addEach = [&geometry](const std::string& kind, const auto& components) {
    for (std::size_t index = 0; index < components.size(); ++index) {
      SetMounting(AddComponent(geometry, kind + std::to_string(index), components[index]));
    }
  };
  addEach("bar", value.bars);
  addEach("pod", value.pods);
}

void AddVexaRoomDimensions(Object result, const Reading& reading) {
  SetLimits(AddObject(result, "room_dimensions"), reading.response.GetRecord<records::VexaRoomDimensionsValue>());
}

void AddComponentInfo(Object result, const Reading& reading) {
  AddComponent(result, "vexa_component_geometry", reading.response.GetRecord<records::ComponentGeometry>());
}

void AddTalkerPosition(Object result, const Reading& reading) {
  SetPoint(result, reading.response.GetRecord<records::TalkerPositionValue>());
}

void AddBarPositionOverride(Object result, const Reading& reading) {
  const auto value = reading.response.GetRecord<records::BarPositionOverrideValue>();
  result.Set("orientation", value.orientation);
  result.Set("rotation", value.rotation);
  SetPoint(result, value.position);
}

struct ValueKind {
  ResponseValueType type;
  void (*add)(Object result, const Reading& reading);
};

// The kinds that are not here have no JavaScript form.
constexpr ValueKind ValueKinds[] = {
    {ResponseValueType::Text, AddText},
    {ResponseValueType::Integer, AddInteger},
    {ResponseValueType::Integer64, AddInteger64},
    {ResponseValueType::BubbleLocation, AddBubbleLocation},
    {ResponseValueType::DeviceStatus, AddDeviceStatus},
    {ResponseValueType::ExtendedLocation, AddExtendedLocation},
    {ResponseValueType::TdoaLocation, AddTdoaLocation},
    {ResponseValueType::Geometry, AddGeometry},
    {ResponseValueType::ZoneDefinition, AddZoneDefinition},
    {ResponseValueType::SecondBarOrRoom, AddSecondBarOrRoom},
    {ResponseValueType::MicrophoneEq, AddMicrophoneEq},
    {ResponseValueType::VexaGeometry, AddVexaGeometry},
    {ResponseValueType::VexaRoomDimensions, AddVexaRoomDimensions},
    {ResponseValueType::ComponentInfo, AddComponentInfo},
    {ResponseValueType::TalkerPosition, AddTalkerPosition},
    {ResponseValueType::BarPositionOverride, AddBarPositionOverride},
};

}  // namespace

Settlement SettlePropertyRead(Napi::Env env, const Response& response, const std::string& name) {
  if (!response.Ok()) {
    return RejectWithText(env, FailureReason(response));
  }
  const ValueKind* kind = std::ranges::find(ValueKinds, response.valueType, &ValueKind::type);
  if (kind == std::end(ValueKinds)) {
    return RejectWithText(env,
                          "unknown payload type: " + std::to_string(static_cast<std::int32_t>(response.valueType)));
  }
  const Object result = Object::New(env);
  kind->add(result, {response, name});
  return Resolve(result);
}

}  // namespace zelmar::addon
