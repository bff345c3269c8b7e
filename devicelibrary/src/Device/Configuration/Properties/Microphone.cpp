// The microphones.

#include "Device/Configuration/Properties/Families.h"

namespace zelmar::device::configuration {
namespace {

constexpr Property MicrophoneArrayMute{
    .name = "microphone_array_mute",
    .access = ReadWrite,
    .range = {0, 1},
    .texts = {{0, "false"}, {1, "true"}},
    .products = {{Qorb7, {1, 27, 2}, Since(3, 9, 0)},
                 {Qorb9, {2, 27, 8}, Since(1, 1, 0)},
                 {VexaHub, {8, 27, 8}, Since(1, 11, 392461)}},
    .decode = DecodeByteAndSettle,
};

constexpr Property MicrophoneGain{
    .name = "microphone_gain",
    .access = ReadWrite,
    .range = {0, 18},
    .products = {{Qorb5, {5, 37, 5}, Since(1, 5, 113256)},
                 {Qorb7, {1, 37, 2}, Since(2, 5, 0)},
                 {Qorb9, {8, 37, 8}, Between({1, 3, 0}, {2, 0, 0})},
                 {VexaHub, {8, 37, 8}, Since(2, 0, 0)}},
};

// The hub is told only which of its audio devices is meant: a set toggles the state, whatever the value. So a set whose
// reply was lost may have taken effect, and is not sent again.
void PrepareMute(Command& command) {
  constexpr std::uint8_t ToggleFunction = 0;
  if (command.IsHub()) {
    command.payload.U8(HubAudioDeviceId);
    if (command.IsSet()) {
      command.ids.function = ToggleFunction;
      command.resendable = false;
    }
  }
}

void DecodeMute(const Command& command, Response& response) {
  if (!command.IsHub()) {
    DecodeByteAndSettle(command, response);
  } else if (auto in = ReadHubAudioReply(response, 1)) {
    command.DecodeNamedByte(response, in->U8());
  }
}

constexpr Property MicrophoneMute{
    .name = "microphone_mute",
    .access = ReadWrite,
    .range = {0, 1},
    .texts = {{0, "false"}, {1, "true"}},
    .products = {{Qorb5, {5, 39, 5}, Since(1, 4, 0)},
                 {Qorb7, {1, 39, 2}, Since(2, 4, 0)},
                 {Qorb9, {8, 39, 8}, Since(0, 9, 0)},
                 {VexaHub, {1, 17, 8}, Since(1, 1, 0)}},
    .prepare = PrepareMute,
    .encode = EncodeByteUnlessHub,
    .decode = DecodeMute,
};

constexpr Property MicrophonePickup{
    .name = "microphonic_pickup",
    .access = ReadWrite,
    .range = {0, 1},
    .texts = {{0, "Mono"}, {1, "Stereo"}},
    .products = {{Qorb5, {5, 2, 5}, Since(1, 0, 0)},
                 {Qorb7, {1, 2, 2}, Since(2, 0, 0)},
                 {Qorb9, {8, 2, 8}, Between({0, 9, 0}, {2, 0, 0})},
                 {VexaHub, {8, 2, 8}, Since(2, 0, 0)}},
};

constexpr Property MicrophoneStatus{
    .name = "microphone_open",
    .access = ReadOnly,
    .range = {0, 1},
    .texts = {{0, "Closed"}, {1, "Open"}},
    .products = {{Qorb5, {5, 41, 5}, Since(1, 4, 0)},
                 {Qorb7, {1, 41, 2}, Since(2, 4, 0)},
                 {Qorb9, {8, 41, 8}, Since(0, 9, 0)}},
};

constexpr Property MicrophoneVolume{
    .name = "microphone_volume",
    .access = ReadOnly,
    .range = {0, 20},
    .products = {{Qorb5, {5, 36, 5}, Since(1, 3, 0)},
                 {Qorb7, {1, 36, 2}, Since(2, 4, 0)},
                 {Qorb9, {8, 36, 8}, Since(0, 9, 0)}},
};

constexpr Property MicrophoneSelect{
    .name = "microphone_select",
    .access = ReadWrite,
    .range = {0, 9},
    .products = {{Qorb5, {4, 2, 4}, AnyVersion, Manufacturing}},
};

constexpr Property MicrophoneInputLevel{
    .name = "microphone_input_level",
    .access = ReadOnly,
    .products = {{Qorb7, {2, 18, 2}, Since(3, 4, 0)}},
};

constexpr Property MicEnable{
    .name = "mic_enable",
    .access = WriteOnly,
    .range = {0, 255},
    .products = {{VexaBar | VexaPod, {7, 20, 7}, AnyVersion, Manufacturing}},
};

constexpr Property MicEnableAll{
    .name = "mic_enable_all",
    .access = WriteOnly,
    .products = {{VexaBar | VexaPod, {7, 21, 7}, AnyVersion, Manufacturing}},
    .encode = EncodeNothing,
};

}  // namespace

void RegisterMicrophone(command::CommandRegistry& registry) {
  Register(registry, {&MicrophoneArrayMute, &MicrophoneGain, &MicrophoneMute, &MicrophonePickup, &MicrophoneStatus,
                      &MicrophoneVolume, &MicrophoneSelect, &MicrophoneInputLevel, &MicEnable, &MicEnableAll});
}

}  // namespace zelmar::device::configuration
