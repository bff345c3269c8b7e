// The loudspeakers.

#include "Device/Configuration/Properties/Families.h"

namespace zelmar::device::configuration {
namespace {

// Gives the hub a different contract from the other products: the declared read-only access
// becomes read-write, with values from -100 to 0. The audio device id goes into the payload here,
// ahead of the two volume bytes that EncodeHubVolume appends, so moving it to the encoder's end
// would change the layout of the request.
void PrepareVolume(Command& command) {
  if (command.IsHub()) {
    command.access = ReadWrite;
    command.range = {-100, 0, 0};
    command.payload.U8(HubAudioDeviceId);
  }
}

// Checks the value against the range that PrepareVolume has set for the hub, then sends it as a
// signed 16-bit number, low byte first. A volume of -20 is 0xFFEC and leaves as EC FF, which is
// the form that DecodeVolume reads back with I16Le.
void EncodeHubVolume(Command& command) { command.payload.U16Le(LowWord(RequireValueInRange(command))); }

// Products other than the hub answer with a plain byte. The hub's reply goes through
// ReadHubAudioReply, which must hand back a reader for two bytes of volume; if it hands back none,
// this method sets neither a number nor a text.
void DecodeVolume(const Command& command, Response& response) {
  if (!command.IsHub()) {
    DecodeByte(command, response);
  } else if (auto in = ReadHubAudioReply(response, sizeof(std::int16_t))) {
    // The text is built from the stored integer, so this call has to come first. A reading of -20
    // gives the integer -20 and the text "-20 dB".
    response.SetInteger(in->I16Le());
    response.text = std::to_string(response.integer) + " dB";
  }
}

// The declared access is the one for products other than the hub; PrepareVolume widens it when the
// command is for the hub, which is why an encoder is present on a read-only property.
constexpr Property SpeakerVolume{
    .name = "speaker_volume",
    .access = ReadOnly,
    .products = {{Qorb5, {5, 32, 5}, Since(1, 4, 0)},
                 {Qorb7, {1, 32, 2}, Since(2, 4, 0)},
                 {Qorb9, {8, 32, 8}, Since(0, 9, 0)},
                 {VexaHub, {1, 16, 8}, Since(1, 1, 0)}},
    .prepare = PrepareVolume,
    .encode = EncodeHubVolume,
    .decode = DecodeVolume,
};

// The hub takes volume steps and mute as presses of its buttons, all under the same ids.
enum HubButton : std::uint8_t { VolumeUpButton = 1, VolumeDownButton = 2, MuteButton = 4 };

// Whether the hub takes the set as a press of its button. A simulated hub stores the mute state that it is given.
template <HubButton Button>
bool IsPress(const Command& command) {
  // The exception covers mute alone: on a simulated hub the volume buttons still count as presses,
  // while mute passes its 0 or 1 through.
  return command.IsHub() && !(Button == MuteButton && IsSimulated(command.Transport()));
}

// A press acts on the state that it finds, and the mute button pressed twice is off again: a press is not resent.
template <HubButton Button>
void PrepareButton(Command& command) {
  AdmitSimulatedHub(command);
  if (command.IsHub()) {
    // On the hub the value that is sent is the button's own id. The declared maximum of 1 would be
    // too small for volume down, which is 2, and for mute, which is 4.
    command.range.max = Button;
  }
  // Reading the mute state presses nothing, so a get keeps its resendable flag, and so does a mute
  // set on a simulated hub.
  if (command.IsSet() && IsPress<Button>(command)) {
    command.resendable = false;
  }
}

template <HubButton Button>
void EncodeButton(Command& command) {
  // For a press the caller's value is replaced by the button id, so volume down given as 1 leaves
  // as 2 on the hub. In the other cases the caller's first value is sent as it is, which needs the
  // list of values not to be empty.
  command.SetValue(IsPress<Button>(command) ? int{Button} : command.Values().front());
}

// Callers pass 1 on all the products, since the range allows nothing else. The hub row has the
// same three ids as volume down and mute, so there the value alone tells the buttons apart.
constexpr Property SpeakerVolumeUp{
    .name = "speaker_volume_up",
    .access = WriteOnly,
    .range = {1, 1},
    .products = {{Qorb5, {5, 33, 5}, Since(1, 4, 0)},
                 {Qorb7, {1, 33, 2}, Since(2, 0, 0)},
                 {Qorb9, {8, 33, 8}, Since(0, 9, 0)},
                 {VexaHub, {1, 0, 8}, Since(0, 9, 0)}},
    .sentOnce = true,
    .prepare = PrepareButton<VolumeUpButton>,
    .encode = EncodeButton<VolumeUpButton>,
    .decode = DecodeByteAndSettle,
};

constexpr Property SpeakerVolumeDown{
    .name = "speaker_volume_down",
    .access = WriteOnly,
    .range = {1, 1},
    .products = {{Qorb5, {5, 34, 5}, Since(1, 4, 0)},
                 {Qorb7, {1, 34, 2}, Since(2, 0, 0)},
                 {Qorb9, {8, 34, 8}, Since(0, 9, 0)},
                 {VexaHub, {1, 0, 8}, Since(0, 9, 0)}},
    .sentOnce = true,
    .prepare = PrepareButton<VolumeDownButton>,
    .encode = EncodeButton<VolumeDownButton>,
    .decode = DecodeByteAndSettle,
};

// Unlike the two volume buttons this property is not marked sentOnce, because setting a mute state
// twice ends in the same state. Only a press on the hub toggles, and PrepareButton bars the
// resending for that case.
constexpr Property SpeakerMute{
    .name = "speaker_mute",
    .access = ReadWrite,
    .range = {0, 1},
    .texts = {{0, "not_muted"}, {1, "muted"}},
    .products = {{Qorb5, {5, 35, 5}, Since(1, 4, 0)},
                 {Qorb7, {1, 35, 2}, Since(2, 4, 0)},
                 {Qorb9, {8, 35, 8}, Since(0, 9, 0)},
                 {VexaHub, {1, 0, 8}, Since(2, 0, 0)}},
    .prepare = PrepareButton<MuteButton>,
    .encode = EncodeButton<MuteButton>,
};

constexpr Property SpeakerBassLevel{
    .name = "speaker_bass_level",
    .access = ReadWrite,
    .range = {0, 100},
    .products = {{Qorb5, {5, 5, 5}, Since(1, 0, 0)},
                 {Qorb7, {1, 5, 2}, Since(2, 0, 0)},
                 {Qorb9, {8, 5, 8}, Since(0, 9, 0)},
                 {VexaHub, {8, 5, 8}, Since(2, 0, 0)}},
};

constexpr Property SpeakerTrebleLevel{
    .name = "speaker_treble_level",
    .access = ReadWrite,
    .range = {0, 100},
    .products = {{Qorb5, {5, 4, 5}, Since(1, 0, 0)},
                 {Qorb7, {1, 4, 2}, Since(2, 0, 0)},
                 {Qorb9, {8, 4, 8}, Since(0, 9, 0)},
                 {VexaHub, {8, 4, 8}, Since(2, 0, 0)}},
};

// Qorb7 and Qorb9 have an upper version bound here as well as a lower one, so a newer firmware can
// lose this property, in contrast to the bass and treble levels.
constexpr Property SpeakerStereophonicLevel{
    .name = "stereophonic_output",
    .access = ReadWrite,
    .range = {0, 1},
    .texts = {{0, "Mono"}, {1, "Stereo"}},
    .products = {{Qorb5, {5, 3, 5}, Since(1, 0, 0)},
                 {Qorb7, {1, 3, 2}, Between({2, 0, 0}, {3, 2, 46})},
                 {Qorb9, {8, 3, 8}, Between({0, 9, 0}, {1, 6, 0})}},
};

// Callers reach this under the name speaker_open, and the texts describe an open or closed speaker
// rather than its volume or mute state.
constexpr Property SpeakerStatus{
    .name = "speaker_open",
    .access = ReadOnly,
    .range = {0, 1},
    .texts = {{0, "Closed"}, {1, "Open"}},
    .products = {{Qorb5, {5, 40, 5}, Since(1, 4, 0)},
                 {Qorb7, {1, 40, 2}, Since(2, 4, 0)},
                 {Qorb9, {8, 40, 8}, Since(0, 9, 0)}},
};

constexpr Property SpeakerConnect{
    .name = "speaker_connect",
    .access = WriteOnly,
    .range = {0, 255},
    .products = {{VexaBar | VexaPod, {7, 28, 7}, AnyVersion, Manufacturing}},
};

constexpr Property SpeakerEnable{
    .name = "speaker_enable",
    .access = WriteOnly,
    .range = {0, 255},
    .products = {{VexaBar | VexaPod, {7, 22, 7}, AnyVersion, Manufacturing}},
};

// The reply is passed on as text, so no number is parsed from it and no unit is added here.
constexpr Property AmpVoltage{
    .name = "amp_voltage",
    .access = ReadOnly,
    .products = {{VexaBar | VexaPod, {7, 23, 7}, AnyVersion, Manufacturing}},
    .decode = DecodeTextReply,
};

}  // namespace

// The registry is given addresses of constants with static storage, which stay valid for the whole
// run. A property that is defined above but left out of this list is not registered.
void RegisterSpeaker(command::CommandRegistry& registry) {
  Register(registry,
           {&SpeakerVolume, &SpeakerVolumeUp, &SpeakerVolumeDown, &SpeakerMute, &SpeakerBassLevel, &SpeakerTrebleLevel,
            &SpeakerStereophonicLevel, &SpeakerStatus, &SpeakerConnect, &SpeakerEnable, &AmpVoltage});
}

}  // namespace zelmar::device::configuration
