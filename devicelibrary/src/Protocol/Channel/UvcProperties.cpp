#include "Protocol/Channel/UvcProperties.h"

#include <algorithm>
#include <string_view>

#include "Utilities/ByteReader.h"
#include "Utilities/ByteWriter.h"
#include "Utilities/Substrings.h"

namespace zelmar::protocol::channel {
namespace {

using network::transport::ExtensionUnitControl;
using network::transport::UvcChannel;
using network::transport::UvcControls;
using utilities::ByteReader;
using utilities::Bytes;
using utilities::IsOneOf;

// Applications see these as error codes.
constexpr std::uint8_t MissingRecordStatus = 22;
constexpr std::uint8_t GetFailedStatus = 144;
constexpr std::uint8_t FailedStatus = 255;

enum class Place {
  ControlValue,  // The value of the standard control with the request's control id.
  ControlFlags,  // Whether that control is automatic.
  UnitByte,      // A byte of the control that the request's category (the unit) and function (the selector) name.
  TrackingByte,  // The same, in the control that the tracking settings share.
  DataObject,    // The object with the number of the request's function.
  Home,
};

struct Route {
  Place place = Place::ControlValue;
  bool cameraControlSet = false;  // Otherwise the video-processing set.
  std::size_t unitLength = 1;
  std::size_t unitIndex = 0;
};

constexpr std::size_t UsageLength = 16;
constexpr std::size_t TrackingLength = 8;
constexpr std::size_t TrackingSettings = 3;

struct NamedRoute {
  std::string_view name;
  Route route;
};

constexpr NamedRoute SpecialRoutes[] = {
    {"exposure_compensation_auto", {.place = Place::ControlFlags, .cameraControlSet = true}},
    {"focus_auto", {.place = Place::ControlFlags, .cameraControlSet = true}},
    {"white_balance_auto", {.place = Place::ControlFlags}},
    {"camera_in_use", {.place = Place::UnitByte, .unitLength = UsageLength, .unitIndex = 0}},
    {"get_current_preset", {.place = Place::UnitByte, .unitLength = UsageLength, .unitIndex = 1}},
    {"tracking_retain_seconds", {.place = Place::TrackingByte, .unitLength = TrackingLength, .unitIndex = 0}},
    {"tracking_area", {.place = Place::TrackingByte, .unitLength = TrackingLength, .unitIndex = 1}},
    {"tracking_mode", {.place = Place::TrackingByte, .unitLength = TrackingLength, .unitIndex = 2}},
    {"camera_serial_number", {.place = Place::DataObject}},
    {"home_button", {.place = Place::Home}},
};

// A name that is not listed is the value of a video-processing control.
Route RouteOf(std::string_view name) {
  if (IsOneOf(name,
              {"pan_value", "roll_value", "tilt_value", "zoom_value", "exposure_compensation_value", "focus_depth"})) {
    return {.place = Place::ControlValue, .cameraControlSet = true};
  }
  if (IsOneOf(name, {"auto_frame_behaviour", "auto_frame_control", "auto_tracking", "blue_gain", "dcr_strength",
                     "flip_horizontal_value", "flip_vertical_value", "focus_area", "go_to_preset", "number_of_presets",
                     "red_gain", "restore_defaults", "style", "webrtc", "write_preset", "zoom_limit"})) {
    return {.place = Place::UnitByte};
  }
  const auto* row = std::ranges::find(SpecialRoutes, name, &NamedRoute::name);
  return row != std::end(SpecialRoutes) ? row->route : Route{.place = Place::ControlValue};
}

ReplyResult Outcome(bool ok) { return ok ? ReplyResult{.ok = true} : ReplyResult{.status = FailedStatus}; }

class PropertyExchange {
 public:
  PropertyExchange(const camera::Packet& request, const UvcChannel& camera, const UvcTransfers& transfers)
      : request_(request), camera_(camera), transfers_(transfers), route_(RouteOf(request.name)) {}

  ReplyResult Serve() const {
    if (request_.getSet == GetSet::Set) {
      return Outcome(Set());
    }
    if (route_.place == Place::DataObject) {
      return request_.record != nullptr ? Outcome(transfers_.ReadData(request_.function, *request_.record))
                                        : ReplyResult{.status = MissingRecordStatus};
    }
    std::optional<Bytes> value = Get();
    return value ? ReplyResult{.ok = true, .value = std::move(*value)} : ReplyResult{.status = GetFailedStatus};
  }

 private:
  const UvcControls& Controls() const {
    return route_.cameraControlSet ? camera_.CameraControl() : camera_.VideoProcAmp();
  }

  ExtensionUnitControl Unit() const { return {.unitId = request_.category, .selector = request_.function}; }

  std::optional<Bytes> Get() const {
    switch (route_.place) {
      case Place::ControlValue:
        if (const auto control = Controls().Get(request_.controlId)) {
          return utilities::ByteWriter().I64Le(control->value).Take();
        }
        break;
      case Place::ControlFlags:
        if (const auto control = Controls().Get(request_.controlId)) {
          return Bytes{static_cast<std::uint8_t>(control->flags)};
        }
        break;
      case Place::UnitByte:
      case Place::TrackingByte:
        if (const auto bytes = transfers_.GetExtensionUnit(Unit(), route_.unitLength)) {
          return Bytes{(*bytes)[route_.unitIndex]};
        }
        break;
      case Place::DataObject:
      case Place::Home:
        break;
    }
    return std::nullopt;
  }

  bool Set() const {
    const Bytes& payload = request_.payload;
    switch (route_.place) {
      case Place::ControlValue: {
        ByteReader in(payload);
        const std::int64_t value = in.I64Le();
        return in.Ok() && Controls().Set(request_.controlId, value);
      }
      case Place::ControlFlags:
        return !payload.empty() && Controls().SetFlags(request_.controlId, payload.front());
      case Place::UnitByte:
        return !payload.empty() && transfers_.SetExtensionUnit(Unit(), {payload.front()});
      case Place::TrackingByte:
        return payload.size() == TrackingLength && SetTracking(payload);
      case Place::Home:
        return GoHome();
      case Place::DataObject:
        break;
    }
    return false;
  }

  // The other two settings are written back as they are.
  bool SetTracking(Bytes settings) const {
    const std::optional<Bytes> present = transfers_.GetExtensionUnit(Unit(), TrackingLength);
    if (!present) {
      return false;
    }
    for (std::size_t index = 0; index < TrackingSettings; ++index) {
      if (index != route_.unitIndex) {
        settings[index] = (*present)[index];
      }
    }
    return transfers_.SetExtensionUnit(Unit(), std::move(settings));
  }

  // A camera need not have all three, so one that moves is enough.
  bool GoHome() const {
    constexpr std::uint32_t Pan = 0;
    constexpr std::uint32_t Tilt = 1;
    constexpr std::uint32_t Zoom = 3;
    bool moved = false;
    for (const std::uint32_t control : {Zoom, Pan, Tilt}) {
      moved = camera_.CameraControl().Reset(control) || moved;
    }
    return moved;
  }

  const camera::Packet& request_;
  const UvcChannel& camera_;
  const UvcTransfers& transfers_;
  const Route route_;
};

}  // namespace

ReplyResult ServeProperty(const camera::Packet& request, const UvcChannel& camera, const UvcTransfers& transfers) {
  return PropertyExchange(request, camera, transfers).Serve();
}

}  // namespace zelmar::protocol::channel
