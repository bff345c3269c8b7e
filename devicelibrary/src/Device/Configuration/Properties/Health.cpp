// Temperatures, uptimes, error flags, and the states of a device, its pins and its ports.

#include <algorithm>
#include <array>

#include "Device/Configuration/DeviceRecords.h"
#include "Device/Configuration/Properties/Families.h"
#include "Utilities/Format.h"

namespace zelmar::device::configuration {
namespace {

using utilities::Format;

// Newer firmware answers every core temperature request with all four, in this order.
enum class CoreReading : std::uint8_t { Core0, Core0Maximum, Core1, Core1Maximum };

template <CoreReading Reading>
void DecodeCoreTemperature(const Command& command, Response& response) {
  constexpr std::size_t Width = sizeof(std::int32_t);
  ByteReader in(response.payload);
  if (in.Remaining() >= 4 * Width) {
    response.SetInteger(in.Skip(static_cast<std::size_t>(Reading) * Width).I32Le());
  } else if (in.Remaining() >= Width) {
    response.SetInteger(in.I32Be());
  } else {
    DecodeByte(command, response);
  }
}

constexpr Property CoreTemperature{
    .name = "core_temperature",
    .access = ReadOnly,
    .products = {{Qorb5, {5, 27, 5}, Since(1, 0, 0)},
                 {Qorb5, {4, 17, 4}, AnyVersion, Manufacturing},
                 {Qorb9, {8, 27, 8}, AnyVersion},
                 {Qorb9, {7, 17, 7}, AnyVersion, Manufacturing},
                 {VexaHub, {7, 7, 7}, Since(2, 0, 0)},
                 {VexaBar | VexaPod, {7, 7, 7}, Since(1, 0, 0)},
                 {AnyVexa, {7, 7, 7}, AnyVersion, Manufacturing}},
    .decode = DecodeCoreTemperature<CoreReading::Core0>,
};

constexpr Property CoreTemperatureMaximum{
    .name = "core_max_temperature",
    .access = ReadOnly,
    .products = {{Qorb5, {5, 28, 5}, Since(1, 0, 0)},
                 {Qorb5, {4, 18, 4}, AnyVersion, Manufacturing},
                 {Qorb9, {8, 28, 8}, AnyVersion},
                 {Qorb9, {7, 18, 7}, AnyVersion, Manufacturing},
                 {AnyVexa, {7, 7, 7}, AnyVersion, Manufacturing}},
    .decode = DecodeCoreTemperature<CoreReading::Core0Maximum>,
};

constexpr Property Core1Temperature{
    .name = "core1_temperature",
    .access = ReadOnly,
    .products = {{Qorb9, {7, 145, 7}, AnyVersion, Manufacturing}, {VexaHub, {7, 7, 7}, AnyVersion, Manufacturing}},
    .decode = DecodeCoreTemperature<CoreReading::Core1>,
};

constexpr Property Core1TemperatureMaximum{
    .name = "core1_max_temperature",
    .access = ReadOnly,
    .products = {{Qorb9, {7, 146, 7}, AnyVersion, Manufacturing}, {VexaHub, {7, 7, 7}, AnyVersion, Manufacturing}},
    .decode = DecodeCoreTemperature<CoreReading::Core1Maximum>,
};

// These families name the hub's two chips, then six modules. A request selects one by its id and its kind, and the
// reply repeats both. It is the position of a name that counts, not its digit.
constexpr std::size_t SelectorSize = 2;

void SelectChipOrModule(Command& command) {
  constexpr std::size_t Chips = 2;
  constexpr std::uint8_t FirstChipId = 1;
  constexpr std::uint8_t FirstModuleId = 10;
  enum Kind : std::uint8_t { Chip = 1, Module = 2 };
  AlwaysGet(command);
  if (command.Index() < Chips) {
    command.payload.U8(static_cast<std::uint8_t>(FirstChipId + command.Index())).U8(Chip);
  } else {
    command.payload.U8(static_cast<std::uint8_t>(FirstModuleId + command.Index() - Chips)).U8(Module);
  }
}

template <bool Maximum>
void DecodeChipTemperature(const Command&, Response& response) {
  ByteReader in(response.payload);
  const std::int32_t current = in.Skip(SelectorSize).I32Le();
  const std::int32_t maximum = in.I32Le();
  SetIntegerIfRead(response, in, Maximum ? maximum : current);
}

constexpr Property VexaChipTemp{
    .family = {"vexa_temp_chip_0", "vexa_temp_chip_1", "vexa_temp_module_1", "vexa_temp_module_2", "vexa_temp_module_3",
               "vexa_temp_module_4", "vexa_temp_module_0", "vexa_temp_module_5"},
    .access = ReadOnly,
    .products = {{VexaHub, {5, 24}, AnyVersion}},
    .minUcpApiVersion = 2,
    .hidden = true,
    .prepare = SelectChipOrModule,
    .encode = EncodeNothing,
    .decode = DecodeChipTemperature<false>,
};

constexpr Property VexaChipTempMaximum{
    .family = {"vexa_max_temp_chip_0", "vexa_max_temp_chip_1", "vexa_max_temp_module_1", "vexa_max_temp_module_2",
               "vexa_max_temp_module_3", "vexa_max_temp_module_4", "vexa_max_temp_module_0", "vexa_max_temp_module_5"},
    .access = ReadOnly,
    .products = {{VexaHub, {5, 24}, AnyVersion}},
    .minUcpApiVersion = 2,
    .hidden = true,
    .prepare = SelectChipOrModule,
    .encode = EncodeNothing,
    .decode = DecodeChipTemperature<true>,
};

void DecodeCoresStatus(const Command&, Response& response) {
  constexpr std::size_t LeastData = 6;
  ByteReader in(response.payload);
  const std::string allUp = in.Skip(SelectorSize).U8() != 0 ? "Yes" : "No";
  if (in.Remaining() < LeastData) {
    response.SetInteger(NoValue);
  } else {
    response.SetText("All UP Flag: " + allUp + "\nData: " + utilities::ToHex(in.Rest(), " "));
  }
}

constexpr Property CoresStatus{
    .family = {"cores_status_chip_0", "cores_status_chip_1", "cores_status_module_0", "cores_status_module_1",
               "cores_status_module_2", "cores_status_module_3", "cores_status_module_4", "cores_status_module_5"},
    .access = ReadOnly,
    .products = {{VexaHub, {5, 22}, AnyVersion}},
    .minUcpApiVersion = 2,
    .hidden = true,
    .prepare = SelectChipOrModule,
    .encode = EncodeNothing,
    .decode = DecodeCoresStatus,
};

void DecodeSelectedUptime(const Command&, Response& response) {
  ByteReader in(response.payload);
  SetIntegerIfRead(response, in, in.Skip(SelectorSize).I32Le());
}

constexpr Property UptimeVEXA{
    .family = {"up_time_vexa_chip_0", "up_time_vexa_chip_1", "up_time_vexa_module_1", "up_time_vexa_module_2",
               "up_time_vexa_module_3", "up_time_vexa_module_4", "up_time_vexa_module_0", "up_time_vexa_module_5"},
    .access = ReadOnly,
    .products = {{VexaHub, {5, 23, 7}, Since(0, 5, 0)}},
    .minUcpApiVersion = 2,
    .hidden = true,
    .prepare = SelectChipOrModule,
    .encode = EncodeNothing,
    .decode = DecodeSelectedUptime,
};

void PrepareAccelerometer(Command& command) {
  if (command.IsHub()) {
    AlwaysGet(command);
    EncodeIndex(command);
  } else if (command.IsManufacturing()) {
    command.minUcpApiVersion = 1;
  }
}

void DecodeAccelerometer(const Command& command, Response& response) {
  if (command.IsManufacturing()) {
    DecodeTextReply(command, response);
    return;
  }
  ByteReader in(response.payload);
  const bool repeatsComponent = in.Remaining() == 3;
  SetIntegerIfRead(response, in, in.Skip(repeatsComponent ? 1 : 0).U16Le());
}

constexpr Property AccelTemp{
    .family = {"accelerometer_temp_component_1", "accelerometer_temp_component_2", "accelerometer_temp_component_3",
               "accelerometer_temp_component_4", "accelerometer_temp_component_0", "accelerometer_temp_component_5"},
    .access = ReadOnly,
    .products = {{AnyVexa, {5, 15}, Since(0, 5, 0)}, {VexaBar | VexaPod, {7, 17, 7}, AnyVersion, Manufacturing}},
    .minUcpApiVersion = 2,
    .hidden = true,
    .prepare = PrepareAccelerometer,
    .encode = EncodeNothing,
    .decode = DecodeAccelerometer,
};

constexpr Property FanSpeedRPM{
    .name = "fan_speed_rpm",
    .access = ReadOnly,
    .products = {{Qorb9, {7, 7, 7}, Never, Manufacturing}},
    .decode = DecodeU32BigEndian,
};

constexpr Property FanSpeedPercentage{
    .name = "fan_speed_percentage",
    .access = WriteOnly,
    .range = {0, 100},
    .products = {{Qorb9, {7, 6, 7}, AnyVersion, Manufacturing}},
};

constexpr Property RoomTemperature{
    .name = "room_temperature",
    .access = ReadOnly,
    .products = {{Qorb5, {5, 48, 5}, Since(1, 0, 0)}, {Qorb9, {8, 48, 8}, Never}},
};

constexpr Property Uptime{
    .name = "up_time",
    .access = ReadOnly,
    .products = {{Qorb5, {5, 29, 5}, Since(1, 0, 0)},
                 {Qorb5, {4, 25, 4}, AnyVersion, Manufacturing},
                 {Qorb7, {1, 29, 2}, Since(2, 5, 0), KnownBuilds},
                 {Qorb9, {8, 29, 8}, AnyVersion},
                 {Qorb9, {7, 25, 7}, AnyVersion, Manufacturing}},
    .decode = DecodeU32BigEndian,
};

constexpr Property UptimeChip1{
    .name = "up_time_chip1",
    .access = ReadOnly,
    .products = {{Qorb9, {7, 153, 7}, AnyVersion, Manufacturing}},
    .decode = DecodeU32BigEndian,
};

// The values are: whether to write, a group of errors, and a mask of its fields.
void PrepareStickyErrors(Command& command) {
  if (!command.Values().empty()) {
    command.getSet = command.Values().front() != 0 ? protocol::GetSet::Set : protocol::GetSet::Get;
  }
}

void EncodeStickyErrors(Command& command) {
  if (command.Values().size() >= 3) {
    AppendLowBytes(command, std::span(command.Values()).subspan(1, 2));
  }
}

// The reply holds only the fields of its mask. Each becomes the byte of the value that has its bit's number.
void DecodeStickyErrors(const Command&, Response& response) {
  ByteReader in(response.payload);
  const std::uint8_t mask = in.Skip(1).U8();
  if (!in.Ok()) {
    response.SetInteger64(NoValue);
    return;
  }
  std::uint64_t fields = 0;
  for (unsigned field = 0; field < sizeof(fields); ++field) {
    if ((mask >> field & 1) != 0) {
      fields |= std::uint64_t{in.U8()} << 8 * field;
    }
  }
  response.SetInteger64(static_cast<std::int64_t>(fields));
}

constexpr Property StickyErrors{
    .name = "sticky_errors",
    .access = ReadWrite,
    .products = {{AnyVexa, {5, 0}, AnyVersion, KnownBuilds}},
    .hidden = true,
    .prepare = PrepareStickyErrors,
    .encode = EncodeStickyErrors,
    .decode = DecodeStickyErrors,
};

void DecodeDeviceStatus(const Command&, Response& response) {
  DeviceStatusValue status;
  if (response.payload.size() == status.bytes.size()) {
    std::ranges::copy(response.payload, status.bytes.begin());
  } else {
    response.text = NoStringText;
  }
  response.SetRecord(ResponseValueType::DeviceStatus, status);
}

constexpr Property DeviceStatus{
    .name = "device_status",
    .access = ReadOnly,
    .products = {{Qorb9, {128, 0, 8}, Since(0, 10, 0)}, {VexaHub, {128, 0, 8}, Since(2, 0, 0)}},
    .prepare = AdmitSimulatedHub,
    .decode = DecodeDeviceStatus,
};

constexpr Property GpioStatus{
    .name = "gpio_status",
    .access = ReadOnly,
    .products = {{Qorb9, {7, 180, 7}, AnyVersion, Manufacturing}},
    .decode = [](const Command&, Response& response) { DecodeActivity("GPIO status: ", response); },
};

constexpr Property GpioCalibButton{
    .name = "gpio_calib_button",
    .access = ReadOnly,
    .products = {{VexaHub, {7, 5, 7}, AnyVersion, Manufacturing}},
    .prepare = ReachSecondChip,
    .decode = [](const Command&, Response& response) { DecodeActivity("status: ", response); },
};

constexpr Property GpioFactoryReset{
    .name = "gpio_factory_reset",
    .access = ReadWrite,
    .range = {0, 1},
    .products = {{VexaHub, {7, 4, 7}, AnyVersion, Manufacturing}},
    .decode = [](const Command&, Response& response) { DecodeActivity("Gpio Factory Reset status:: ", response); },
};

constexpr Property FactoryRestoreSwitch{
    .name = "factory_restore_switch",
    .access = ReadOnly,
    .products = {{Qorb9, {7, 33, 7}, AnyVersion, Manufacturing}, {VexaHub, {}, Never, Manufacturing}},
};

constexpr Property SpiStatus{
    .name = "spi_status",
    .access = ReadOnly,
    .products = {{Qorb9, {7, 179, 7}, AnyVersion, Manufacturing}},
    .decode = DecodeSuccessFailure,
};

void DecodeUsbConnection(const Command& command, Response& response) {
  DecodePushedState(command, "Invalid USB status.", response);
}

constexpr Property UsbConnectionStatus{
    .name = "usb_connection_status",
    .access = ReadOnly,
    .texts = {{0, "USB status: disconnected"}, {1, "USB status: connected"}},
    .products = {{VexaHub, {5, 21, 8}, Since(0, 5, 0)}},
    .pushCapable = true,
    .decode = DecodeUsbConnection,
};

constexpr Property LowPowerMode{
    .name = "low_power_mode",
    .access = ReadOnly,
    .products = {{Qorb9, {7, 22, 7}, AnyVersion, Manufacturing}},
};

constexpr Property LowPowerModeChip1{
    .name = "low_power_mode_chip1",
    .access = ReadOnly,
    .products = {{Qorb9, {7, 150, 7}, AnyVersion, Manufacturing}},
};

constexpr Property SleepMode{
    .name = "sleep_mode",
    .access = ReadWrite,
    .range = {0, 1},
    .texts = {{0, "Enabled"}, {1, "Disabled"}},
    .products = {{Qorb5, {5, 7, 5}, Since(1, 0, 0)}, {Qorb7, {1, 7, 2}, Since(2, 0, 0)}, {Qorb9, {8, 7, 8}, Never}},
};

std::string PowerStateName(std::uint8_t state) {
  constexpr std::array Names{"PS_None",        "PS_New",         "PS_Active",      "PS_Startup",     "PS_Fault",
                             "PS_TooManySpks", "PS_TooManyPods", "PS_DiscChanged", "PS_DiscInvalid", "PS_ForceOff",
                             "PS_ForceOn",     "PS_Timeout",     "PS_LinkDown"};
  return NameOr(Names, state, Format("Unknown state: %d", state));
}

// Nothing when the reply ends before the port's record does.
std::string DescribePortPower(unsigned port, ByteReader& in) {
  std::string text = Format("  Port %u:\n", port);
  text += Format("    DevId: %d\n", in.U8());
  text += Format("    ImgId: %d\n", in.U8());
  text += "    PowerState: " + PowerStateName(in.U8()) + "\n";
  text += Format("    DiscValid: %d\n", in.U8());
  text += Format("    PortVoltsMV: %d\n", in.U16Le());
  text += Format("    PortPowerMW: %d\n", in.U16Le());
  return in.Ok() ? text : "";
}

void EncodePortMask(Command& command) { command.payload.U8(LowByte(RequireValueInRange(command))); }

void DecodePowerState(const Command&, Response& response) {
  response.pushEvent = true;
  ByteReader in(response.payload);
  const std::uint8_t ports = in.U8();
  const std::uint8_t pogActive = in.U8();
  if (!in.Ok()) {
    response.SetText("Invalid PowerState.");
    return;
  }
  std::string text = Format("PowerState info: \nPort mask: %x\nPOG Active: %x\n", ports, pogActive);
  for (unsigned port = 0; port < HubPortCount; ++port) {
    if ((ports >> port & 1) != 0) {
      text += DescribePortPower(port, in);
    }
  }
  response.SetText(text);
}

constexpr Property PowerState{
    .name = "power_state",
    .access = ReadOnly,
    .range = {1, AllHubPorts, 0},
    .products = {{VexaHub, {5, 25}, Since(1, 0, 0)}},
    .minUcpApiVersion = 2,
    .hidden = true,
    .pushCapable = true,
    .routed = true,
    .prepare = AlwaysGet,
    .encode = EncodePortMask,
    .decode = DecodePowerState,
};

constexpr Property PowerResetState{
    .name = "power_reset_state",
    .access = ReadOnly,
    .products = {{Qorb9, {7, 163, 7}, AnyVersion, Manufacturing}},
};

}  // namespace

void RegisterHealth(command::CommandRegistry& registry) {
  Register(registry, {&CoreTemperature, &CoreTemperatureMaximum, &Core1Temperature, &Core1TemperatureMaximum,
                      &VexaChipTemp, &VexaChipTempMaximum, &CoresStatus, &UptimeVEXA, &AccelTemp, &FanSpeedRPM,
                      &FanSpeedPercentage, &RoomTemperature, &Uptime, &UptimeChip1});
  Register(registry, {&StickyErrors, &DeviceStatus, &GpioStatus, &GpioCalibButton, &GpioFactoryReset,
                      &FactoryRestoreSwitch, &SpiStatus, &UsbConnectionStatus, &LowPowerMode, &LowPowerModeChip1,
                      &SleepMode, &PowerState, &PowerResetState});
}

}  // namespace zelmar::device::configuration
