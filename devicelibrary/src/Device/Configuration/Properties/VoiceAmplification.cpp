// The amplification of a presenter's microphone into the room.

#include "Device/Configuration/Properties/Families.h"

namespace zelmar::device::configuration {
namespace {

constexpr Property VoiceAmp{
    .name = "voice_amplification",
    .access = ReadWrite,
    .range = {0, 1},
    .texts = {{0, "Off"}, {1, "On"}},
    .products = {{Qorb7, {2, 22, 2}, Since(2, 4, 0)},
                 {Qorb9, {2, 22, 8}, Since(1, 1, 0)},
                 {VexaHub, {8, 22, 8}, Since(2, 0, 0)}},
    .decode = DecodeByteAndSettle,
};

void PrepareVoiceAmpLevel(Command& command) {
  if (command.IsHub()) {
    command.range.max = 100;
  }
}

constexpr Property VoiceAmpLevel{
    .name = "voice_amplification_level",
    .access = ReadWrite,
    .range = {0, 40},
    .products = {{Qorb7, {2, 23, 2}, Since(2, 4, 0)},
                 {Qorb9, {2, 23, 8}, Since(1, 1, 0)},
                 {VexaHub, {8, 23, 8}, Since(2, 0, 0)}},
    .prepare = PrepareVoiceAmpLevel,
    .decode = DecodeByteAndSettle,
};

constexpr Property VoiceAmpAuxIn{
    .name = "voice_amplification_aux_in",
    .access = ReadWrite,
    .range = {0, 1},
    .texts = {{0, "Line"}, {1, "Mic"}},
    .products = {{Qorb7, {2, 20, 2}, Since(2, 4, 0)},
                 {Qorb9, {2, 20, 8}, Since(1, 1, 0)},
                 {VexaHub, {8, 20, 8}, Since(2, 0, 0)}},
    .decode = DecodeByteAndSettle,
};

constexpr Property VoiceAmpAutoDucking{
    .name = "microphone_ducking_enabled",
    .access = ReadWrite,
    .range = {0, 1},
    .texts = {{0, "Disabled"}, {1, "Enabled"}},
    .products = {{Qorb9, {2, 29, 8}, Since(1, 9, 0)}, {VexaHub, {8, 29, 8}, Since(2, 0, 0)}},
    .decode = DecodeByteAndSettle,
};

void EncodeThreshold(Command& command) { command.payload.I32Be(RequireValueInRange(command)); }

void DecodeThreshold(const Command&, Response& response) {
  ByteReader in(response.payload);
  response.SetInteger(in.Remaining() == sizeof(std::int32_t) ? in.I32Be() : NoValue);
}

constexpr Property VoiceAmpMicThreshold{
    .name = "microphone_threshold",
    .access = ReadWrite,
    .range = {0, 256},
    .products = {{Qorb7, {1, 26, 2}, Never}, {Qorb9, {2, 26, 8}, Since(1, 9, 0)}},
    .encode = EncodeThreshold,
    .decode = DecodeThreshold,
};

constexpr Property VoiceAmpMicGain{
    .name = "voice_amp_mic_gain",
    .access = ReadWrite,
    .range = {0, 40},
    .products = {{Qorb7, {2, 24, 2}, Never}, {Qorb9, {2, 24, 8}, Since(1, 9, 0)}},
    .decode = DecodeByteAndSettle,
};

constexpr Property VoiceAmpRMSLevel{
    .name = "voice_amp_rms_level",
    .access = ReadOnly,
    .range = {0, 255},
    .products = {{Qorb9, {2, 30, 8}, Since(2, 0, 0)}},
};

}  // namespace

void RegisterVoiceAmplification(command::CommandRegistry& registry) {
  Register(registry, {&VoiceAmp, &VoiceAmpLevel, &VoiceAmpAuxIn, &VoiceAmpAutoDucking, &VoiceAmpMicThreshold,
                      &VoiceAmpMicGain, &VoiceAmpRMSLevel});
}

}  // namespace zelmar::device::configuration
