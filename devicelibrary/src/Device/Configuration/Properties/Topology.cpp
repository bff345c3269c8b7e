// What is connected to the hub, the power that its ports supply, and the supervision of their links.

#include <array>
#include <stdexcept>

#include "Device/Configuration/Properties/Families.h"
#include "Utilities/Format.h"

namespace zelmar::device::configuration {
namespace {

using utilities::Format;

// An empty reply is a normal answer for a slot with nothing in it, and it yields a placeholder
// serial of zeros. It has to be caught before DecodeSerialText, which is meant for a serial that
// is there.
void DecodeSlotSerial(const Command& command, Response& response) {
  constexpr char EmptySlot[] = "000000000000000";
  if (response.payload.empty()) {
    response.SetText(EmptySlot);
  } else {
    DecodeSerialText(command, response);
  }
}

// The index runs on through both kinds of device, four bars and then two pods, so the order of the
// names is part of the protocol: swapping two of them would ask for the wrong slot.
constexpr Property PodGetterBase{
    .family = {"VEXA_AudioBar_0", "VEXA_AudioBar_1", "VEXA_AudioBar_2", "VEXA_AudioBar_3", "VEXA_MicPod_0",
               "VEXA_MicPod_1"},
    .access = ReadOnly,
    .products = {{VexaHub, {9, 1, 8}, AnyVersion, KnownBuilds}},
    .hidden = true,
    .prepare = AddIndexToFunction,
    .decode = DecodeSlotSerial,
};

// The request is directed at the indexed port only if the device information has no chip1;
// otherwise it goes out as the property declares it.
void PreparePortDiscovery(Command& command) {
  if (!command.DeviceInfo().chip1) {
    ReachIndexedPort(command);
  }
}

// Expects a kind byte, an image byte and then a serial. The bytes 2 and 1 give
// "VEXA_AudioBar-Application: " before the serial. Both tables count from 0, unlike those of the
// ucp_discover decoder, and a value beyond a table falls back to its first entry.
void DecodePortDiscovery(const Command&, Response& response) {
  constexpr std::array Kinds{"VEXA_Unknown", "VEXA_SystemHub", "VEXA_AudioBar", "VEXA_MicPod"};
  constexpr std::array Images{"Unknown", "Application", "Manufacturing", "Recovery", "SecondaryBoot"};
  ByteReader in(response.payload);
  // The fields are read in separate statements because C++ does not fix the order in which the
  // operands of + are evaluated; joined into one expression, the kind and the image could be read
  // the wrong way round.
  std::string text = NameOr(Kinds, in.U8(), Kinds.front()) + "-";
  text += NameOr(Images, in.U8(), Images.front()) + ": ";
  text += utilities::AsText(in.Take(SerialLength));
  // The reader is checked once, after the last read, so a reply that is short in any field loses
  // the partly built text and gives the size message.
  response.SetText(in.Ok() ? text : "invalid payload size");
}

constexpr Property PortDiscover{
    .family = {"port_discover_0", "port_discover_1", "port_discover_2", "port_discover_3", "port_discover_4",
               "port_discover_5"},
    .access = ReadOnly,
    .products = {{VexaHub, {0, 8, 8}, Since(1, 3, 0), Release}},
    .minUcpApiVersion = 2,
    .hidden = true,
    .prepare = PreparePortDiscovery,
    .decode = DecodePortDiscovery,
};

// Only the manufacturing firmware needs HID to pass these requests on.
void ReachPoeController(Command& command) {
  ReachSecondChip(command);
  if (!command.IsManufacturing()) {
    // This follows ReachSecondChip so that no transport limit set by that call remains for
    // firmware other than manufacturing.
    command.support.transports = {};
  }
}

// The port status request names its port by number, so index 3 is sent as 3. The voltage and
// current requests use SelectPortByBit instead, and the two are not interchangeable.
void SelectPortByNumber(Command& command) {
  ReachPoeController(command);
  EncodeIndex(command);
}

// Sends a mask with a single bit set: index 3 gives 8. The families that use it have six names, so
// the highest index is 5 and the mask of 32 still fits in the byte.
void SelectPortByBit(Command& command) {
  ReachPoeController(command);
  command.payload.U8(static_cast<std::uint8_t>(1U << command.Index()));
}

// Reads nine bytes in the order in which the reply holds them, after the port index that
// DecodePoePort has taken. The reads stay in separate statements to keep that order. It reports no
// failure itself: the caller looks at the reader afterwards.
std::string DescribePortStatus(ByteReader& in) {
  // Any byte other than zero counts as yes, not just 1.
  const auto flag = [&in] { return in.U8() != 0 ? 'Y' : 'N'; };
  std::string text = Format("  Is Fault: %c\n", flag());
  text += Format("  Detect Discovery: %d\n", in.U8());
  text += Format("  Detect Good Status: %c\n", flag());
  text += Format("  Classify Discovery: %d\n", in.U8());
  // Only the upper four bits carry the classification that is shown, so a byte of 0x42 prints 4.
  text += Format("  A/P Classification: %d\n", in.U8() >> 4);
  text += Format("  Class Good Status: %c\n", flag());
  text += Format("  Power Enabled Status: %c\n", flag());
  text += Format("  Power Good Status: %c\n", flag());
  text += Format("  Power Valid Flag: %c\n", flag());
  return text;
}

// The voltage is two bytes, low byte first: 80 BB is 0xBB80, which prints 48000.
std::string DescribePortVoltage(ByteReader& in) { return Format("  PoE Port Voltage(mV): %d\n", in.U16Le()); }

std::string DescribePortCurrent(ByteReader& in) { return Format("  PoE Port Current(mA): %d\n", in.U16Le()); }

// A reply that begins but is cut short fails the exchange.
template <std::string (*Describe)(ByteReader&)>
void DecodePoePort(const Command&, Response& response) {
  // Set before the payload is looked at, so an empty reply is marked as a push event too.
  response.pushEvent = true;
  if (response.payload.empty()) {
    response.SetText("Invalid PoE Port status.");
    return;
  }
  ByteReader in(response.payload);
  // The port index is taken in a statement of its own, since inside one expression with
  // Describe(in) the compiler would be free to run Describe first and let it consume the index
  // byte.
  const std::string heading = Format("PoE Port Status:\nPort index: %x\n", in.U8());
  response.SetText(heading + Describe(in));
  // The text has already been set at this point, but a short reply must not pass for a reading, so
  // the exception ends the decoding. An empty reply is handled above and does not get here.
  if (!in.Ok()) {
    throw std::out_of_range("The PoE port reply is incomplete.");
  }
}

// The only one of the three port properties that is push capable, and the only one that selects
// its port by number.
constexpr Property PoEPortStatus{
    .family = {"poe_status_0", "poe_status_1", "poe_status_2", "poe_status_3", "poe_status_4", "poe_status_5"},
    .access = ReadOnly,
    .products = {{VexaHub, {5, 12, 7}, AnyVersion, KnownBuilds}},
    .hidden = true,
    .pushCapable = true,
    .prepare = SelectPortByNumber,
    .decode = DecodePoePort<DescribePortStatus>,
};

// Voltage and current requests name their port with a bit mask, so the prepare step differs from
// that of the port status.
constexpr Property PoEPortVoltage{
    .family = {"poe_voltage_0", "poe_voltage_1", "poe_voltage_2", "poe_voltage_3", "poe_voltage_4", "poe_voltage_5"},
    .access = ReadOnly,
    .products = {{VexaHub, {5, 13, 7}, AnyVersion, KnownBuilds}},
    .hidden = true,
    .prepare = SelectPortByBit,
    .decode = DecodePoePort<DescribePortVoltage>,
};

constexpr Property PoEPortCurrent{
    .family = {"poe_current_0", "poe_current_1", "poe_current_2", "poe_current_3", "poe_current_4", "poe_current_5"},
    .access = ReadOnly,
    .products = {{VexaHub, {5, 14, 7}, AnyVersion, KnownBuilds}},
    .hidden = true,
    .prepare = SelectPortByBit,
    .decode = DecodePoePort<DescribePortCurrent>,
};

// Needs seven bytes: the fault mask, then three 16-bit numbers with the low byte first. The text
// is handed to SetTextIfRead together with the reader, which decides whether it may be used.
void DecodeGlobalStatus(const Command&, Response& response) {
  ByteReader in(response.payload);
  std::string text = Format("Fault mask: 0x%x", in.U8());
  text += Format(", PoE Temperature: %d", in.U16Le());
  text += Format(", PoE Main Voltage(mV): %d", in.U16Le());
  text += Format(", PoE Total Power(mW): %d", in.U16Le());
  SetTextIfRead(response, in, text);
}

// Uses ReachSecondChip directly. The row admits manufacturing firmware only, and for that
// ReachPoeController would do nothing more.
constexpr Property PoEGlobalStatus{
    .name = "poe_global_status",
    .access = ReadOnly,
    .products = {{VexaHub, {5, 11, 7}, AnyVersion, Manufacturing}},
    .hidden = true,
    .pushCapable = true,
    .prepare = ReachSecondChip,
    .decode = DecodeGlobalStatus,
};

// Three state bytes, then current, voltage and power, each as an integer part and a fraction. The parts are single
// bytes in a short reply, and 16 bits wide in a long one.
void DecodeControllerStatus(const Command&, Response& response) {
  constexpr std::size_t StateBytes = 3;
  constexpr std::size_t LongReplySize = 10;
  constexpr std::array Units{"mA", "V"};
  ByteReader in(response.payload);
  // The width is chosen from the full reply, so this must come before the state bytes are taken.
  // Three state bytes and six parts make 9 bytes in the short form and 15 in the long one, and a
  // size of 10 or more is read as the long form.
  const std::size_t width = in.Remaining() >= LongReplySize ? 2 : 1;
  std::string text;
  for (const std::uint8_t byte : in.Take(StateBytes)) {
    text += std::to_string(byte) + ", ";
  }
  // Even parts are followed by the point and odd ones by the unit. A short reply of 1, 0, 2, 120,
  // 5, 48, 1, 5, 7 becomes "1, 0, 2, 120.5mA, 48.1V, 5.7W".
  for (std::size_t part = 0; in.Remaining() >= width; ++part) {
    // The wide parts have their high byte first, whereas the hub's port readings above have the
    // low byte first.
    text += std::to_string(width == 2 ? in.U16Be() : in.U8());
    if (part % 2 == 0) {
      text += ".";
    } else if (in.Remaining() == 0) {
      text += "W";
    } else {
      // A further pair that is not the last finds no entry in the table and gets only the
      // separator.
      text += Format("%s, ", part / 2 < Units.size() ? Units[part / 2] : "");
    }
  }
  response.SetText(in.Ok() ? text : NoStringText);
}

constexpr Property PoE0Status{
    .name = "poe0_status",
    .access = ReadOnly,
    .products = {{Qorb9, {7, 176, 7}, AnyVersion, Manufacturing}},
    .decode = DecodeControllerStatus,
};

constexpr Property PoE1Status{
    .name = "poe1_status",
    .access = ReadOnly,
    .products = {{Qorb9, {7, 177, 7}, AnyVersion, Manufacturing}},
    .decode = DecodeControllerStatus,
};

constexpr Property PoEInterrupt{
    .name = "poe_interrupt",
    .access = ReadOnly,
    .products = {{Qorb9, {7, 36, 7}, AnyVersion, Manufacturing}},
};

// The ports to change, then those of them that are to be on.
void EncodePortPower(Command& command) {
  // With the values 6 and 2 the mask selects bits 1 and 2, of which bit 1 is to be on, so the port
  // of bit 2 is switched off.
  const auto values =
      RequireValues(command, 2, "this command requires the port mask argument and the enable/disable mask argument. ");
  // Only the mask of ports is held to the range. Its minimum of 1 refuses a request that selects
  // no port, while the second mask may be 0, which turns all the selected ports off.
  const int ports = RequireWithin(command.range.min, command.range.max, AsUnsignedByte(values[0]));
  command.payload.U8(LowByte(ports)).U8(LowByte(values[1]));
}

void DecodePortPower(const Command&, Response& response) {
  ByteReader in(response.payload);
  SetTextIfRead(response, in, Format("Port mask: %x\n", in.U8()));
}

// The range describes the first argument, the port mask, and not the on and off mask that follows
// it.
constexpr Property PoEPortRunCtl{
    .name = "poe_port_run_ctl",
    .access = ReadWrite,
    .range = {1, AllHubPorts, 0},
    .products = {{VexaHub, {1, 22}, Since(1, 0, 0)}},
    .minUcpApiVersion = 2,
    .routed = true,
    .encode = EncodePortPower,
    .decode = DecodePortPower,
};

constexpr Property PoEReset{
    .name = "poe_reset",
    .access = WriteOnly,
    .range = {0, 1},
    .products = {{VexaHub, {1, 4, 7}, Since(0, 3, 0), Manufacturing}},
    .sentOnce = true,
    .op = OpRule::ByValues,
    .prepare = ReachSecondChip,
};

constexpr Property PoERunCtrl{
    .name = "poe_runctrl",
    .access = ReadWrite,
    .range = {0, 1},
    .products = {{VexaHub, {7, 8, 7}, AnyVersion, Manufacturing}},
    .prepare = ReachSecondChip,
    .decode = [](const Command&, Response& response) { DecodeActivity("PoE Run Control: ", response); },
};

// The check asks for at least three values, and first(3) drops whatever follows, so the request
// always carries three bytes in the order that the message names.
void EncodeControlPing(Command& command) {
  const auto values = RequireValues(
      command, 3, "this function requires 3 arguments: AllowRun, AllowPowerGate and ResetPowerStateOnInit.");
  AppendLowBytes(command, values.first(3));
}

// The reply has the layout of the set request, one byte for each setting in the same order, so a
// change to either method has to be made in both.
void DecodeControlPing(const Command&, Response& response) {
  ByteReader in(response.payload);
  std::string text = Format("AllowRun: %d\n", in.U8());
  text += Format("AllowPowerGate: %d\n", in.U8());
  text += Format("ResetPowerStateOnInit: %d\n", in.U8());
  SetTextIfRead(response, in, text);
}

constexpr Property BarCtlPing{
    .name = "bar_ctl_ping",
    .access = ReadWrite,
    .products = {{VexaHub, {1, 28}, Since(1, 0, 0)}},
    .minUcpApiVersion = 2,
    .hidden = true,
    .routed = true,
    .op = OpRule::ByValues,
    .encode = EncodeControlPing,
    .decode = DecodeControlPing,
};

// The three times take four bytes each, low byte first, and the retry count takes one, 13 bytes in
// all. Only the low byte of the count is sent, so 300 would leave as 44.
void EncodeConfigurationPing(Command& command) {
  const auto values = RequireValues(
      command, 4, "this function requires 4 arguments: IntervalMs, TimeoutMs, PwrOnGateTimeMs, MaxRetryCount.");
  command.payload.I32Le(values[0]).I32Le(values[1]).I32Le(values[2]).U8(LowByte(values[3]));
}

// Reads back the 13 bytes that EncodeConfigurationPing lays out. The times are signed 32-bit
// numbers in both directions.
void DecodeConfigurationPing(const Command&, Response& response) {
  ByteReader in(response.payload);
  std::string text = Format("IntervalMs: %d\n", in.I32Le());
  text += Format("TimeoutMs: %d\n", in.I32Le());
  text += Format("PwrOnGateTimeMs: %d\n", in.I32Le());
  text += Format("MaxRetryCount: %d\n", in.U8());
  SetTextIfRead(response, in, text);
}

constexpr Property BarCfgPing{
    .name = "bar_cfg_ping",
    .access = ReadWrite,
    .products = {{VexaHub, {2, 8}, Since(1, 0, 0)}},
    .minUcpApiVersion = 2,
    .hidden = true,
    .routed = true,
    .op = OpRule::ByValues,
    .encode = EncodeConfigurationPing,
    .decode = DecodeConfigurationPing,
};

}  // namespace

void RegisterTopology(command::CommandRegistry& registry) {
  Register(registry,
           {&PodGetterBase, &PortDiscover, &PoEPortStatus, &PoEPortVoltage, &PoEPortCurrent, &PoEGlobalStatus,
            &PoE0Status, &PoE1Status, &PoEInterrupt, &PoEPortRunCtl, &PoEReset, &PoERunCtrl, &BarCtlPing, &BarCfgPing});
}

}  // namespace zelmar::device::configuration
