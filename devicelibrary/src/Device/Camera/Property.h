#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "Device/Command/Command.h"

namespace zelmar::device::camera {

// The two bytes that a request carries. For a property of an extension unit they are the unit and its selector.
struct PacketIds {
  std::uint8_t category = 0;
  std::uint8_t function = 0;
};

enum class ControlSet : std::uint8_t {
  None,         // The property is not a standard control.
  Unavailable,  // Nor is it anything else on a real camera: only simulated ones have it.
  CameraControl,
  VideoProcessing,
};

// The standard control behind a property. A real camera tells whether it has it, and its range.
struct Control {
  ControlSet set = ControlSet::None;
  std::uint32_t id = 0;
  bool autoMode = false;  // The property is not the control's value, but whether the camera chooses it.
};

// How the caller's first value becomes the payload.
enum class Setter : std::uint8_t {
  Byte,
  RequiredByte,  // A get is refused.
  Long,
  Preset,  // Counted from 1 by callers and from 0 by the camera.
  TrackingRetainSeconds,
  TrackingArea,
  TrackingMode,
  Ignored,
};

enum class Decoder : std::uint8_t { Integer, SignedInteger, Integer64, WhiteBalance, SerialText };

// The declaration of a camera property.
struct Property {
  std::string_view name;
  command::Access access = command::Access::ReadWrite;
  PacketIds ids;
  Control control{};
  command::Range range = command::NoRange;  // Unless the camera tells that of the control.
  std::span<const command::ValueText> texts{};
  Setter setter = Setter::Byte;
  Decoder decoder = Decoder::Integer;
  command::ProductSet products = command::support::Visk8;
  command::BuildSet builds = command::support::FieldBuilds;
  command::FirmwareVersionRange versions = command::support::AnyVersion;
};

}  // namespace zelmar::device::camera
