// Self-tests, test patterns and raw register access, which only manufacturing firmware has.

#include <algorithm>
#include <chrono>

#include "Device/Configuration/Properties/Families.h"
#include "Utilities/Format.h"

namespace zelmar::device::configuration {
namespace {

using utilities::Format;

// Any value starts a self-test.
constexpr std::uint8_t StartTest = 1;

void EncodeStart(Command& command) { command.payload.U8(StartTest); }

// The start value goes out as two bytes, 00 01, in the same width and byte order in which
// DecodeU16BigEndian reads the answer.
void EncodeEmmcStart(Command& command) { command.payload.U16Be(StartTest); }

// A Vexa device gets an empty payload, so for it the request itself is the start signal. On Qorb9
// the byte from EncodeStart is added.
void EncodeEepromStart(Command& command) {
  if (!IsVexa(command.Product())) {
    EncodeStart(command);
  }
}

// The table declares the test ReadWrite, which holds for Qorb9. Both products share that constant
// entry, so the narrower access of a Vexa device has to be set on the single command.
void PrepareEepromTest(Command& command) {
  if (IsVexa(command.Product())) {
    command.access = WriteOnly;
  }
}

constexpr Property TestEEPROM{
    .name = "test_eeprom",
    .access = ReadWrite,
    .range = {1, 1},
    .products = {{Qorb9, {7, 14, 7}, AnyVersion, Manufacturing}, {AnyVexa, {7, 0, 7}, AnyVersion, Manufacturing}},
    .prepare = PrepareEepromTest,
    .encode = EncodeEepromStart,
};

constexpr Property TestEMMC{
    .name = "test_emmc",
    .access = ReadWrite,
    .range = {1, 1},
    .products = {{Qorb9, {7, 24, 7}, AnyVersion, Manufacturing}},
    .encode = EncodeEmmcStart,
    .decode = DecodeU16BigEndian,
};

constexpr Property TestEMMCChip1{
    .name = "test_emmc_chip1",
    .access = ReadWrite,
    .range = {1, 1},
    .products = {{Qorb9, {7, 152, 7}, AnyVersion, Manufacturing}},
    .encode = EncodeEmmcStart,
    .decode = DecodeU16BigEndian,
};

constexpr Property TestEthernetLoopback{
    .name = "test_ethernet_loopback",
    .access = ReadWrite,
    .range = {1, 1},
    .products = {{Qorb9, {7, 15, 7}, AnyVersion, Manufacturing}, {VexaHub, {}, Never, Manufacturing}},
    .encode = EncodeStart,
    .decode = DecodeSuccessFailure,
};

constexpr Property TestAuxLoopback{
    .name = "test_aux_loopback",
    .access = ReadWrite,
    .range = {1, 1},
    .products = {{Qorb9, {7, 181, 7}, AnyVersion, Manufacturing}, {VexaHub, {}, Never, Manufacturing}},
    .encode = EncodeStart,
    .decode = DecodeSuccessFailure,
};

constexpr Property TestAccel{
    .name = "test_accel",
    .access = WriteOnly,
    .products = {{VexaBar | VexaPod, {7, 30, 7}, Since(1, 0, 0), Manufacturing}},
    .encode = EncodeNothing,
};

// The first retry waits 2.5 seconds, where test_accel keeps the default delay.
constexpr Property TestMag{
    .name = "test_mag",
    .access = WriteOnly,
    .products = {{VexaBar | VexaPod, {7, 31, 7}, Since(1, 0, 0), Manufacturing}},
    .firstRetryDelay = std::chrono::milliseconds{2500},
    .encode = EncodeNothing,
};

void EncodeGpioTest(Command& command) {
  const auto values =
      RequireValues(command, 2, "this function requires the enable/disable argument and the test mode argument.");
  // Any nonzero first value counts as on, so {5, 3} becomes the bytes 01 03.
  command.payload.U8(values[0] != 0 ? 1 : 0).U8(LowByte(values[1]));
}

constexpr Property RpiGpioTest{
    .name = "rpi_gpio_test",
    .access = WriteOnly,
    .products = {{VexaHub, {7, 15, 7}, Since(0, 3, 0), Manufacturing}},
    .encode = EncodeGpioTest,
};

constexpr Property PoeDataTest{
    .name = "poe_data_test",
    .access = WriteOnly,
    .range = {0, 1},
    .products = {{VexaHub, {7, 11, 7}, AnyVersion, Manufacturing}},
    .prepare = ReachSecondChip,
};

// On or off, then the numbers of the LEDs.
void EncodeLedTest(Command& command) {
  const std::span values(command.Values());
  int leds = 0;
  for (const int led : values.subspan(1)) {
    // Each number sets one bit of a 16-bit mask, and a repeated number changes nothing because the
    // bits are ORed. The modulo keeps the shift inside the mask, so 19 means the same LED as 3.
    // For {1, 0, 3} the mask is 1 | 8 = 9 and the payload is 01 09 00.
    leds |= 1 << LowByte(led) % 16;
  }
  command.payload.U8(values.front() != 0 ? 1 : 0).U16Le(LowWord(leds));
}

constexpr Property PoELedTest{
    .name = "poe_led_test",
    .access = WriteOnly,
    .products = {{VexaHub, {7, 9, 7}, Since(0, 3, 0), Manufacturing}},
    .prepare = ReachSecondChip,
    .encode = EncodeLedTest,
};

constexpr Property EmacSnakeTest{
    .name = "emac_snake_test",
    .access = WriteOnly,
    .range = {0, 1},
    .products = {{VexaHub, {7, 16, 7}, AnyVersion, Manufacturing}},
    .prepare = ReachSecondChip,
};

constexpr Property Clock12MHz{
    .name = "clock_12mhz",
    .access = ReadWrite,
    .range = {0, 100},
    .products = {{Qorb9, {7, 34, 7}, AnyVersion, Manufacturing}},
};

// The first values of a register request are its address. One more is the value to write.
template <std::size_t AddressValues>
void PrepareSecondChipRegister(Command& command) {
  // With two address values, {0, 5} becomes a get, while {0, 5, 7} is left as the set it came as.
  // The count must match what the property's encoder requires, because in a set the encoder reads
  // the value just past the address.
  GetWithUpTo<AddressValues>(command);
  ReachSecondChip(command);
}

// The returned span is not cut to two values, so a set still finds its new value at index 2.
// Callers must test IsSet before they read it, since just two values are guaranteed.
std::span<const int> RequireTwoPartAddress(const Command& command) {
  return RequireValues(command, 2,
                       R"(this function requires 2 (two) integer arguments for "Get" and 3 (three) for "Set". )");
}

// This throws and never returns, so the code after a call may take the argument as valid.
[[noreturn]] void RefuseArgument(const std::string& reason) {
  throw command::UnsupportedCommandException("InvalidCommandArgument: " + reason);
}

// Both 0 and max are allowed. The value is handed back so that the check can sit inside a
// narrowing call: 256 against a limit of 255 is refused here, whereas LowByte alone would turn it
// into 0.
int RequireArgument(const char* position, const char* meaning, int max, int value) {
  if (value < 0 || value > max) {
    RefuseArgument(
        Format("the %s argument of this command (%s) should be between: 0 and %d. ", position, meaning, max));
  }
  return value;
}

// The hub has two codecs and two PoE controllers.
void AppendChipAndRegister(Command& command, const char* chip, int lastRegister) {
  const auto values = RequireTwoPartAddress(command);
  if (values[0] != 0 && values[0] != 1) {
    RefuseArgument(Format("the first argument of this command should be either 0 (%s A) or 1 (%s B). ", chip, chip));
  }
  // The register limit belongs to the caller. {1, 110} is refused for a codec, whose last register
  // is 109, but becomes 01 6E for a PoE controller.
  command.payload.U8(LowByte(values[0])).U8(LowByte(RequireArgument("second", "Register#", lastRegister, values[1])));
}

void EncodeCodecRegister(Command& command) {
  AppendChipAndRegister(command, "Codec", /*lastRegister=*/109);
  // The prepare step turns a request of two values into a get, so a set has a third one to read. A
  // set of {1, 5, 255} becomes 01 05 FF.
  if (command.IsSet()) {
    command.payload.U8(LowByte(RequireArgument("third", "Register value", 0xFF, command.Values()[2])));
  }
}

void EncodePoeRegister(Command& command) {
  AppendChipAndRegister(command, "Sel", /*lastRegister=*/255);
  if (command.IsSet()) {
    // The value is 16 bits wide here, low byte first: a set of {0, 16, 0x1234} becomes 00 10 34
    // 12.
    command.payload.U16Le(LowWord(RequireArgument("third", "Register value", 0xFFFF, command.Values()[2])));
  }
}

// The reply repeats the chip and the register. A wide register may still answer with a single byte.
template <bool Wide>
void DecodeChipRegister(const Command&, Response& response) {
  ByteReader in(response.payload);
  in.Skip(2);
  // In the wide form 00 10 34 12 gives 0x1234, and 00 10 34 gives 0x34. The narrow form takes one
  // byte even if more follow.
  const int value = Wide && in.Remaining() >= 2 ? in.U16Le() : in.U8();
  // A reply of one or two bytes holds no value and is reported with its size. An empty reply is
  // kept out of that message and goes to SetIntegerIfRead along with the reader.
  if (in.Ok() || response.payload.empty()) {
    SetIntegerIfRead(response, in, value);
  } else {
    response.SetText(Format("Invalid response data size (%zu).", response.payload.size()));
  }
}

// A get needs its values too, as they name the register, hence ValuePolicy::Always. Unlike the
// other register properties, this one does not go through ReachSecondChip.
constexpr Property AudioCodecRegister{
    .name = "audio_codec_register",
    .access = ReadWrite,
    .products = {{VexaHub, {1, 10, 7}, AnyVersion, Manufacturing}},
    .prepare = GetWithUpTo<2>,
    .values = ValuePolicy::Always,
    .encode = EncodeCodecRegister,
    .decode = DecodeChipRegister<false>,
};

constexpr Property PoeDirectRegister{
    .name = "poe_direct_register",
    .access = ReadWrite,
    .products = {{VexaHub, {7, 10, 7}, AnyVersion, Manufacturing}},
    .prepare = PrepareSecondChipRegister<2>,
    .values = ValuePolicy::Always,
    .encode = EncodePoeRegister,
    .decode = DecodeChipRegister<true>,
};

// A register of the Ethernet switch, and its width in bytes.
void EncodeSwitchRegister(Command& command) {
  const auto values = RequireTwoPartAddress(command);
  // The value written below is four bytes long, so a larger width is cut to 4. Without this,
  // first(width) would reach past the end of the view.
  const auto width = std::min<std::uint8_t>(LowByte(values[1]), sizeof(std::int32_t));
  command.payload.U16Le(LowWord(values[0])).U8(width);
  if (command.IsSet()) {
    // The whole value is laid out low byte first and then shortened: 0x11223344 with a width of 2
    // sends 44 33. The temporary writer lives until the end of this statement, so its view must
    // not be kept any longer.
    command.payload.Append(utilities::ByteWriter().I32Le(values[2]).View().first(width));
  }
}

// Bytes beyond the fourth are folded into the same word.
void DecodeSwitchRegister(const Command&, Response& response) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < response.payload.size(); ++i) {
    // The bytes are little-endian, so 01 02 gives 0x0201, or 513. The modulo also keeps the shift
    // at 24 or less, as a shift by 32 would be undefined.
    value |= std::uint32_t{response.payload[i]} << 8 * (i % sizeof(value));
  }
  // NoValue keeps an empty reply apart from a register that reads 0. The cast makes the result
  // signed, so four bytes of FF give -1.
  response.SetInteger(response.payload.empty() ? NoValue : static_cast<std::int32_t>(value));
}

constexpr Property EmacDirectRegister{
    .name = "emac_direct_register",
    .access = ReadWrite,
    .products = {{VexaHub, {1, 11, 7}, AnyVersion, Manufacturing}},
    .prepare = PrepareSecondChipRegister<2>,
    .values = ValuePolicy::Always,
    .encode = EncodeSwitchRegister,
    .decode = DecodeSwitchRegister,
};

// The registers of a PHY are written big-endian, but read little-endian.
void EncodePhyRegister(Command& command) {
  const auto values = RequireTwoPartAddress(command);
  // The register number is little-endian, unlike the value that follows it in a set: {1, 2,
  // 0x1234} becomes 01 02 00 12 34.
  command.payload.U8(LowByte(values[0])).U16Le(LowWord(values[1]));
  if (command.IsSet()) {
    command.payload.U16Be(LowWord(values[2]));
  }
}

void EncodeMmdRegister(Command& command) {
  const auto values = RequireValues(
      command, 3, R"(this function requires 3 (three) integer arguments for "Get" and 4 (four) for "Set". )");
  // The fourth value stays out of this call because it needs two bytes, not one. A set of {3, 7,
  // 60, 0x1234} becomes 03 07 3C 12 34.
  AppendLowBytes(command, values.first(3));
  if (command.IsSet()) {
    command.payload.U16Be(LowWord(values[3]));
  }
}

// Offset is the number of bytes before the value. It is 3 for the PHY property, the length of the
// address that EncodePhyRegister writes, and 0 where the reply starts with the value. With 3, the
// reply 01 02 00 34 12 gives 0x1234.
template <std::size_t Offset>
void DecodePhyRegister(const Command&, Response& response) {
  ByteReader in(response.payload);
  SetIntegerIfRead(response, in, in.Skip(Offset).U16Le());
}

constexpr Property EmacPhysicalDirectRegister{
    .name = "emac_physical_direct_register",
    .access = ReadWrite,
    .products = {{VexaHub, {1, 12, 7}, AnyVersion, Manufacturing}},
    .prepare = PrepareSecondChipRegister<2>,
    .values = ValuePolicy::Always,
    .encode = EncodePhyRegister,
    .decode = DecodePhyRegister<3>,
};

// The 3 must agree with the three address values that EncodeMmdRegister requires. With 2, a
// request holding a bare address would no longer be turned into a get.
constexpr Property EmacDirectMmdRegister{
    .name = "emac_direct_mmd_register",
    .access = ReadWrite,
    .products = {{VexaHub, {1, 13, 7}, AnyVersion, Manufacturing}},
    .prepare = PrepareSecondChipRegister<3>,
    .values = ValuePolicy::Always,
    .encode = EncodeMmdRegister,
    .decode = DecodePhyRegister<0>,
};

}  // namespace

// The registry gets pointers, which stay valid because the properties are constants of static
// duration. A new property must be added to this list as well as defined above.
void RegisterProductionLine(command::CommandRegistry& registry) {
  Register(registry,
           {&TestEEPROM, &TestEMMC, &TestEMMCChip1, &TestEthernetLoopback, &TestAuxLoopback, &TestAccel, &TestMag,
            &RpiGpioTest, &PoeDataTest, &PoELedTest, &EmacSnakeTest, &Clock12MHz, &AudioCodecRegister,
            &PoeDirectRegister, &EmacDirectRegister, &EmacPhysicalDirectRegister, &EmacDirectMmdRegister});
}

}  // namespace zelmar::device::configuration
