// Measurements of the room's acoustics, the processing of its sound, and the auxiliary inputs and outputs.

#include <array>

#include "Device/Configuration/AudioRecords.h"
#include "Device/Configuration/Properties/Families.h"
#include "Utilities/Format.h"

namespace zelmar::device::configuration {
namespace {

using utilities::Format;

constexpr Property BackgroundNoiseLevel{
    .name = "background_noise_level",
    .access = ReadOnly,
    .products = {{Qorb5, {5, 56, 5}, Since(1, 3, 0)},
                 {Qorb7, {1, 56, 2}, Since(2, 4, 0)},
                 {Qorb9, {8, 56, 8}, Since(1, 1, 0)},
                 {VexaHub, {8, 56, 8}, Since(2, 0, 0)}},
    .decode = DecodeU16BigEndian,
};

// Decoded as a signed number, unlike the other measurements here: FF F6 is read as -10, not as
// 65526.
constexpr Property EchoAttenuationLevel{
    .name = "echo_attenuation_level",
    .access = ReadOnly,
    .products = {{Qorb5, {5, 57, 5}, Since(1, 3, 0)},
                 {Qorb7, {1, 57, 2}, Since(2, 4, 0)},
                 {Qorb9, {8, 57, 8}, Since(1, 1, 0)},
                 {VexaHub, {8, 57, 8}, Since(2, 0, 0)}},
    .decode = DecodeI16BigEndian,
};

constexpr Property SignalToNoiseRatio{
    .name = "signal_to_noise_ratio",
    .access = ReadOnly,
    .products = {{Qorb5, {5, 55, 5}, Since(1, 3, 0)},
                 {Qorb7, {1, 55, 2}, Since(2, 4, 0)},
                 {Qorb9, {8, 55, 8}, Since(1, 1, 0)},
                 {VexaHub, {8, 55, 8}, Since(2, 0, 0)}},
    .decode = DecodeU16BigEndian,
};

constexpr Property RT60{
    .name = "rt60",
    .access = ReadOnly,
    .products = {{Qorb5, {5, 58, 5}, Since(1, 3, 0)},
                 {Qorb7, {1, 58, 2}, Since(2, 4, 0)},
                 {Qorb9, {8, 58, 8}, Since(1, 1, 0)},
                 {VexaHub, {8, 58, 8}, Since(2, 0, 0)}},
    .decode = DecodeU16BigEndian,
};

// The name is added to this command's own table, after CopyFacts has filled it, so the constant
// property shared by all commands stays as it is. Noise and echo reduction both use this hook.
void PrepareReductionLevel(Command& command) {
  if (command.Product() == ProductType::Qorb9 && command.DeviceInfo().version.minor > 2) {
    command.valueTexts.emplace(255, "Off");
  }
}

constexpr Property EchoReduction{
    .name = "echo_reduction_level",
    .access = ReadWrite,
    .range = {0, 2},
    .texts = {{0, "Low"}, {1, "Medium"}, {2, "High"}},
    .products = {{Qorb5, {18, 2, 5}, Since(1, 0, 0)},
                 {Qorb7, {18, 2, 2}, Since(2, 0, 0)},
                 {Qorb9, {18, 2, 8}, Since(1, 2, 0)},
                 {VexaHub, {8, 2, 8}, Since(2, 0, 0)}},
    .prepare = PrepareReductionLevel,
};

constexpr Property NoiseReduction{
    .name = "noise_reduction_level",
    .access = ReadWrite,
    .range = {0, 2},
    .texts = {{0, "Low"}, {1, "Medium"}, {2, "High"}},
    .products = {{Qorb5, {18, 1, 5}, Since(1, 0, 0)},
                 {Qorb7, {18, 1, 2}, Since(2, 0, 0)},
                 {Qorb9, {18, 1, 8}, Since(1, 2, 0)},
                 {VexaHub, {8, 1, 8}, Since(2, 0, 0)}},
    .prepare = PrepareReductionLevel,
};

// Sends 1 for 0 and 0 for anything else. The property below names 0 "Enabled", so enabling puts a
// 1 on the wire.
void EncodeInvertedFlag(Command& command) { command.payload.U8(command.Values().front() == 0 ? 1 : 0); }

// Being routed, it has its UCP route set by CopyFacts before encoding.
constexpr Property EchoCancellationEnabled{
    .name = "echo_cancellation_enabled",
    .access = WriteOnly,
    .range = {0, 1},
    .texts = {{0, "Enabled"}, {1, "Disabled"}},
    .products = {{VexaHub, {8, 2, 7}, AnyVersion}},
    .hidden = true,
    .routed = true,
    .encode = EncodeInvertedFlag,
};

// A canceller's values are an argument mask and the arguments that it names; the mask alone reads them. On the hub
// they follow the components that are meant: a mask of ports, or for the "_idx" names one component's index.
std::size_t ArgumentMaskPosition(const Command& command) { return command.IsHub() ? 1 : 0; }

// Settles three things before the command is validated: which function is meant, whether it reads
// or writes, and how it reaches the components. The family shares one property, so the name is
// what tells its members apart.
void PrepareCanceller(Command& command) {
  constexpr std::uint8_t FeedbackFunction = 4;
  if (command.name.starts_with("afc")) {
    // Replaces the function copied from the product row, which remains in force for the "aec"
    // names.
    command.ids.function = FeedbackFunction;
  }

  const std::vector<int>& values = command.Values();
  // Nothing follows the mask, so there are no arguments to write. That is one value on a bar and
  // two on the hub.
  if (values.size() == ArgumentMaskPosition(command) + 1) {
    AlwaysGet(command);
  }
  // The list may be empty here, so front() must not be reached before this test. On a bar there is
  // no component to pick, and the route stays as it was.
  if (!command.IsHub() || values.size() < 2) {
    return;
  }
  // An index leads straight to one component, and the command keeps its read access. A mask of
  // ports instead becomes the wrap target, through which the hub passes the request on, and the
  // command can then only be written.
  if (command.name.ends_with("_idx")) {
    command.SetUcpRouteToComponent(LowByte(values.front()), command.DeviceInfo().chip1);
  } else {
    command.access = WriteOnly;
    command.SetUcpRoute(/*toOtherChip=*/false);
    command.wrapTarget = LowByte(values.front());
  }
}

// The mask takes four little-endian bytes and each argument one. On the hub {3, 5, 10, 20} sends
// 05 00 00 00 0A 14; the 3 is left out because the prepare hook has already used it for
// addressing.
void EncodeCanceller(Command& command) {
  const std::size_t mask = ArgumentMaskPosition(command);
  const auto values = RequireValues(
      command, mask + 1,
      "this function requires the port mask, the argument mask and the list of arguments according to mask.");
  command.payload.I32Le(values[mask]);
  AppendLowBytes(command, values.subspan(mask + 1));
}

// Everything after the four mask bytes is an argument, so their number is not checked against the
// mask. 05 00 00 00 0A 14 gives mask 0x5 and arguments 0xa, 0x14. A reply of the mask alone gives
// an empty list, a shorter one InvalidSizeText.
void DecodeCanceller(const Command&, Response& response) {
  ByteReader in(response.payload);
  std::string text = Format("Argument Mask: 0x%x\nArguments: ", in.U32Le());
  const char* separator = "";
  for (const std::uint8_t argument : in.Rest()) {
    text += Format("%s0x%x", separator, argument);
    separator = ", ";
  }
  response.SetText(in.Ok() ? text + "\n" : InvalidSizeText);
}

// The makeup gain travels as a fixed-point number with eight fractional bits.
constexpr int Q8One = 256;

// Builds a fixed layout of eleven bytes: four flags, two unsigned 16-bit times, the signed 16-bit
// gain and the knee. DecodeAgc reads the same order, so the two must change together. Values after
// the eighth are ignored.
void EncodeAgc(Command& command) {
  constexpr std::array<std::uint8_t, 3> Knees{0, 128, 255};
  const auto values = RequireValues(
      command, 8,
      "this function requires 8 parameters: \n 1: AGC Enable (00 or 01),\n 2: Use RMS (00 or 01),\n"
      " 3: Soft Knee (00 or 01),\n 4: Use VAD (00 or 01),\n 5: Attack MS (range 1..1000),\n"
      " 6: Release MS (range 10..3000),\n 7: Makeup dB q8 (signed, range -24..24),\n"
      " 8: AGC Knee q8 (valid values 0 = no soft-knee (0), 1 = 50% smoothing (128), 2 = full soft-knee (255))");
  // Takes the position within the value list, and puts the label in front of the refusal so that
  // the user can tell which of the eight values is out of range.
  const auto checked = [&](std::size_t position, const std::string& label, int min, int max) {
    return RequireWithin(min, max, values[position], "BoundedValueException: " + label + " ");
  };
  command.payload.U8(LowByte(checked(0, "AGC Enable", 0, 1)));
  command.payload.U8(LowByte(checked(1, "Use RMS", 0, 1)));
  command.payload.U8(LowByte(checked(2, "Soft Knee", 0, 1)));
  command.payload.U8(LowByte(checked(3, "Use VAD", 0, 1)));
  command.payload.U16Be(LowWord(checked(4, "Attack MS", 0, 1000)));
  command.payload.U16Be(LowWord(checked(5, "Release MS", 10, 3000)));
  // The limits keep the product within 16 bits: 24 becomes 6144 and -24 becomes -6144. Wider
  // limits would have to stay below 128 for the cast to hold.
  command.payload.I16Be(static_cast<std::int16_t>(checked(6, "Makeup db q8", -24, 24) * Q8One));
  // The caller's choice is an index into the table, so 1 sends 128. The check runs first and gives
  // the user a labelled refusal instead of an exception from at().
  command.payload.U8(Knees.at(static_cast<std::size_t>(checked(7, "AGC Knee q8", 0, 2))));
}

// Either the complete record is delivered or NoValue; a reply that ends early never yields a
// partly filled record.
void DecodeAgc(const Command&, Response& response) {
  ByteReader in(response.payload);
  // Initializers in braces are evaluated from left to right, so the fields are read in the order
  // written here, which has to be that of the bytes. The gain loses its fraction in the integer
  // division: 1664 stands for 6.5 dB and is reported as 6. The knee is reported as the byte
  // received, not as the 0 to 2 that a set takes.
  const AgcSettings settings{.enable = in.U8(),
                             .useRms = in.U8(),
                             .softKnee = in.U8(),
                             .useVad = in.U8(),
                             .attackMs = in.U16Be(),
                             .releaseMs = in.U16Be(),
                             .makeupGainDb = static_cast<std::int16_t>(in.I16Be() / Q8One),
                             .knee = in.U8()};
  if (in.Ok()) {
    response.SetRecord(ResponseValueType::AgcSettings, settings);
  } else {
    response.SetInteger(NoValue);
  }
}

// ByValues makes a configuration packet a get when no values are given and a set otherwise. The
// range plays no part in EncodeAgc, which checks each value against limits of its own.
constexpr Property AgcEnable{
    .name = "agc_enable",
    .access = ReadWrite,
    .range = {0, 1},
    .products = {{Qorb9, {8, 81, 8}, Since(2, 1, 381790)}},
    .op = OpRule::ByValues,
    .encode = EncodeAgc,
    .decode = DecodeAgc,
};

constexpr Property CompressorLimiter{
    .name = "dynamic_boost_enabled",
    .access = ReadWrite,
    .range = {0, 1},
    .texts = {{0, "Disabled"}, {1, "Enabled"}},
    .products = {{Qorb9, {8, 71, 8}, Since(1, 9, 0)}, {VexaHub, {8, 71, 8}, Since(2, 0, 0)}},
};

// One row serves both products because they share ids and first version.
constexpr Property TapeLoopMode{
    .name = "tape_loop_mode",
    .access = ReadWrite,
    .range = {0, 7, 7},
    .texts = {{0, "Normal"}, {7, "Snap"}},
    .products = {{Qorb9 | VexaHub, {8, 80, 8}, Since(2, 0, 0)}},
};

// Adapts DecodePushedState, which needs a third argument, to the two-argument form of a decoder.
// State 1 gives "Program Audio Mode: Enabled", and a state missing from the table gives the text
// passed here.
void DecodeProgramAudioMode(const Command& command, Response& response) {
  DecodePushedState(command, "Invalid PA status.", response);
}

constexpr Property ProgramAudioMode{
    .name = "program_audio_mode",
    .access = ReadOnly,
    .texts = {{0, "Program Audio Mode: Disabled"}, {1, "Program Audio Mode: Enabled"}},
    .products = {{VexaHub, {5, 29, 8}, Since(1, 3, 0)}},
    .minUcpApiVersion = 2,
    .pushCapable = true,
    .decode = DecodeProgramAudioMode,
};

constexpr Property AuxiliaryInput{
    .name = "auxiliary_input_state",
    .access = ReadWrite,
    .range = {0, 1},
    .texts = {{0, "Input-line-level"}, {1, "Input-mic-level"}},
    .products = {{Qorb7, {2, 20, 2}, Since(2, 4, 0)}},
};

constexpr Property AuxiliaryOutput{
    .name = "auxiliary_output_state",
    .access = ReadWrite,
    .range = {0, 4},
    .texts = {{0, "Microphone-out-line-level"},
              {1, "Mixed"},
              {2, "Microphone-out-mic-level"},
              {3, "Speaker-out"},
              {4, "Speaker-reference"}},
    .products = {{Qorb7, {2, 16, 2}, Since(2, 0, 0)}, {Qorb9, {2, 16, 8}, Since(0, 9, 0)}},
};

// In a configuration packet the presence of a value alone separates set from get. The hub has a
// row of its own, so CopyFacts finds a match there, but with empty ids and Never as its versions.
constexpr Property AuxInDetect{
    .name = "aux_in_detect",
    .access = ReadWrite,
    .range = {1, 1},
    .products = {{Qorb9, {7, 38, 7}, AnyVersion, Manufacturing}, {VexaHub, {}, Never, Manufacturing}},
    .op = OpRule::ByValues,
};

constexpr Property AuxOutDetect{
    .name = "aux_out_detect",
    .access = ReadWrite,
    .range = {1, 1},
    .products = {{Qorb9, {7, 37, 7}, AnyVersion, Manufacturing}, {VexaHub, {}, Never, Manufacturing}},
    .op = OpRule::ByValues,
};

constexpr Property SpeakerInputLevel{
    .name = "speaker_input_level",
    .access = ReadWrite,
    .range = {0, 100},
    .products = {{Qorb7, {2, 17, 2}, Since(3, 4, 0)}},
};

constexpr Property UsbInputLevel{
    .name = "usb_input_level",
    .access = ReadWrite,
    .range = {0, 100},
    .products = {{Qorb7, {2, 19, 2}, Since(3, 4, 0)}},
};

// The values start at 1, so 0 is neither named nor within the range.
constexpr Property RpiJackControl{
    .name = "rpi_jack_control",
    .access = WriteOnly,
    .range = {1, 2},
    .texts = {{1, "Start"}, {2, "Stop"}},
    .products = {{VexaHub, {1, 24}, Since(0, 8, 0)}},
    .minUcpApiVersion = 2,
    .hidden = true,
};

}  // namespace

// One property for four commands: with no name of its own, each command takes the family entry at
// its index. The hook then tells them apart by the start and end of that name, so renaming an
// entry can change its function or its route.
constexpr Property AcousticCancellation{
    .family = {"aec_bar", "afc_bar", "aec_bar_idx", "afc_bar_idx"},
    .access = ReadWrite,
    .products = {{AnyVexa, {9, 1}, Since(0, 8, 0)}},
    .minUcpApiVersion = 2,
    .hidden = true,
    .prepare = PrepareCanceller,
    .encode = EncodeCanceller,
    .decode = DecodeCanceller,
};

// The whole canceller family is registered through a single pointer; the other entries stand for
// one command each.
void RegisterAudioProcessing(command::CommandRegistry& registry) {
  Register(registry, {&BackgroundNoiseLevel, &EchoAttenuationLevel, &SignalToNoiseRatio, &RT60, &EchoReduction,
                      &NoiseReduction, &EchoCancellationEnabled, &AcousticCancellation, &AgcEnable, &CompressorLimiter,
                      &TapeLoopMode, &ProgramAudioMode, &AuxiliaryInput, &AuxiliaryOutput, &AuxInDetect, &AuxOutDetect,
                      &SpeakerInputLevel, &UsbInputLevel, &RpiJackControl});
}

}  // namespace zelmar::device::configuration
