// Resets and shutdowns, the USB speed, and the lines to the single-board computer inside a device.

#include "Device/Configuration/Properties/Families.h"

namespace zelmar::device::configuration {
namespace {

// The limits come from the command's range, not from constants here. For devadmin_reset 0 to 3
// pass, and 4 is refused before anything is appended.
void EncodeResetKind(Command& command) {
  const int kind = command.Values().front();
  if (!command.range.Contains(kind)) {
    Refuse("invalid value for this hardware type. ");
  }
  command.payload.U8(LowByte(kind));
}

// The request is sent once, since a repeat could reset the device again after it had come back.
// The numbers beside the texts are the values that go out, so "factory" is the byte 2.
constexpr Property DevAdminReset{
    .name = "devadmin_reset",
    .access = WriteOnly,
    .range = {0, 3},
    .texts = {{0, "soft"}, {1, "hard"}, {2, "factory"}, {3, "config"}},
    .products = {{Qorb9, {128, 2, 8}, Since(1, 2, 0)}},
    .sentOnce = true,
    .encode = EncodeResetKind,
};

// Any nonzero first byte means that the reset is still running. Both outcomes are marked as push
// events, with no look at whether a caller is waiting, which is where this differs from the
// mixer's decoder.
void DecodeResetProgress(const Command&, Response& response) {
  const bool running = ByteReader(response.payload).U8() != 0;
  response.SetText(running ? "Config Data Reset: in progress." : "Config Data Reset: completed.");
  response.pushEvent = true;
}

constexpr Property ConfigDataReset{
    .name = "config_data_reset",
    .access = WriteOnly,
    .range = {1, 1},
    .products = {{VexaHub, {0, 20, 0}, Since(1, 5, 0)}},
    .minUcpApiVersion = 2,
    .pushCapable = true,
    .op = OpRule::ByValues,
    .decode = DecodeResetProgress,
};

constexpr Property ResetConfiguration{
    .name = "reset_configuration",
    .access = WriteOnly,
    .range = {1, 1},
    .products = {{Qorb5, {5, 6, 5}, Since(1, 0, 0)},
                 {Qorb7, {1, 6, 2}, Since(2, 0, 0)},
                 {Qorb9, {8, 6, 8}, Since(0, 9, 0)},
                 {VexaHub, {8, 6, 8}, Since(2, 0, 0)}},
};

constexpr Property EepromReset{
    .name = "eeprom_reset",
    .access = WriteOnly,
    .products = {{VexaHub, {7, 26, 7}, AnyVersion, Manufacturing}},
    .encode = EncodeNothing,
};

// The payload is empty, so the request has no value to show that it is a set. AlwaysSet marks it
// as one whatever the caller passed.
constexpr Property ShutDown{
    .name = "shut_down",
    .access = WriteOnly,
    .range = {1, 1},
    .products = {{VexaHub, {0, 14, 0}, Since(0, 5, 0), Manufacturing}},
    .sentOnce = true,
    .prepare = AlwaysSet,
    .encode = EncodeNothing,
};

// The ids and the empty payload are the same as those of shut_down. What sets this request apart
// on its way is the routed flag, so dropping it would leave nothing here to tell the two messages
// apart.
constexpr Property Chip1Shutdown{
    .name = "chip1_shutdown",
    .access = WriteOnly,
    .range = {1, 1},
    .products = {{VexaHub, {0, 14, 0}, Since(0, 5, 0)}},
    .hidden = true,
    .routed = true,
    .sentOnce = true,
    .prepare = AlwaysSet,
    .encode = EncodeNothing,
};

constexpr Property PowerReset{
    .name = "power_reset",
    .access = WriteOnly,
    .range = {1, 1},
    .products = {{Qorb9, {7, 35, 7}, AnyVersion, Manufacturing},
                 {VexaHub, {1, 1, 7}, Since(0, 4, 0)},
                 {VexaHub, {1, 1, 7}, AnyVersion, Manufacturing},
                 {VexaBar | VexaPod, {7, 35, 7}, Never, Manufacturing}},
    .hidden = true,
    .sentOnce = true,
    .op = OpRule::ByValues,
    .encode = EncodeByteUnlessHub,
};

// The lowest version differs by build, so a Development hub at 1.5.0 has this property while a
// Release hub at 1.5.0 does not. The manufacturing entry also differs in its last id, 7 instead of
// 8.
constexpr Property SystemReset{
    .name = "system_reset",
    .access = WriteOnly,
    .range = {1, 1},
    .products = {{VexaHub, {1, 27, 8}, Since(1, 12, 0), Release},
                 {VexaHub, {1, 27, 8}, Since(1, 0, 0), Development},
                 {VexaHub, {1, 27, 7}, Since(3, 1, 0), Manufacturing}},
    .minUcpApiVersion = 2,
    .sentOnce = true,
    .op = OpRule::ByValues,
    .encode = EncodeNothing,
};

constexpr Property UsbReset{
    .name = "usb_reset",
    .access = WriteOnly,
    .range = {1, 1},
    .products = {{Qorb9, {7, 39, 7}, AnyVersion, Manufacturing}, {VexaHub, {1, 2, 7}, AnyVersion, Manufacturing}},
    .sentOnce = true,
    .op = OpRule::ByValues,
    .encode = EncodeByteUnlessHub,
};

constexpr Property UsbHubReset{
    .name = "usb_hub_reset",
    .access = WriteOnly,
    .range = {1, 1},
    .products = {{VexaHub, {1, 3, 7}, Since(3, 1, 0), Manufacturing}},
    .sentOnce = true,
    .op = OpRule::ByValues,
    .encode = EncodeNothing,
};

// The table starts from WriteOnly, because the speed could be set from 1.5.0 but is readable only
// later: from 1.7.0 on Qorb5 and from 1.8.0 on Qorb9. At 1.7.0 a Qorb5 therefore becomes ReadWrite
// while a Qorb9 stays WriteOnly.
void PrepareUsbSpeed(Command& command) {
  const firmware::Version firstReadable{1, command.Product() == ProductType::Qorb5 ? 7U : 8U, 0};
  if (command.DeviceInfo().version >= firstReadable) {
    command.access = ReadWrite;
  }
}

constexpr Property UsbSpeedMode{
    .name = "usb_speed_mode",
    .access = WriteOnly,
    .range = {1, 2},
    .texts = {{1, "full"}, {2, "high"}},
    .products = {{Qorb5, {5, 60, 5}, Since(1, 5, 0)}, {Qorb9, {8, 60, 8}, Since(1, 5, 0)}},
    .op = OpRule::ByValues,
    .prepare = PrepareUsbSpeed,
};

constexpr Property RpiReset{
    .name = "rpi_reset",
    .access = WriteOnly,
    .range = {1, 1},
    .products = {{VexaHub, {1, 26, 7}, Since(3, 1, 0), Manufacturing}},
    .minUcpApiVersion = 2,
    .sentOnce = true,
    .op = OpRule::ByValues,
    .encode = EncodeNothing,
};

// The two entries use different ids. Below version 100.0.0 the manufacturing entry is the one that
// can apply, and it asks for 0.9.0 or later.
constexpr Property RpiRunningStatus{
    .name = "rpi_running_status",
    .access = WriteOnly,
    .range = {1, 1},
    .products = {{Qorb9, {8, 65, 8}, Since(100, 0, 0)}, {Qorb9, {7, 65, 7}, Since(0, 9, 0), Manufacturing}},
    .op = OpRule::ByValues,
};

// The entries are split as in rpi_running_status, but here the manufacturing one has no lowest
// version.
constexpr Property RpiDetectStatus{
    .name = "rpi_detect_status",
    .access = ReadOnly,
    .range = {1, 1},
    .products = {{Qorb9, {8, 64, 8}, Since(100, 0, 0)}, {Qorb9, {7, 64, 7}, AnyVersion, Manufacturing}},
    .op = OpRule::ByValues,
};

constexpr Property RpiRunningLine{
    .name = "rpi_running_line",
    .access = ReadOnly,
    .products = {{VexaHub, {1, 25, 0}, Since(3, 1, 0), Manufacturing}},
    .minUcpApiVersion = 2,
};

}  // namespace

// The list holds addresses of constants that live as long as the program, so the registry may keep
// them. A property defined above takes effect through its place in this list.
void RegisterResets(command::CommandRegistry& registry) {
  Register(registry, {&DevAdminReset, &ConfigDataReset, &ResetConfiguration, &EepromReset, &ShutDown, &Chip1Shutdown,
                      &PowerReset, &SystemReset, &UsbReset, &UsbHubReset, &UsbSpeedMode, &RpiReset, &RpiRunningStatus,
                      &RpiDetectStatus, &RpiRunningLine});
}

}  // namespace zelmar::device::configuration
