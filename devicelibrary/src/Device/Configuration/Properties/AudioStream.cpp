// Setting audio streams up and down. The samples themselves travel in the audio stream commands.

#include "Device/Configuration/AudioRecords.h"
#include "Device/Configuration/Properties/Families.h"

namespace zelmar::device::configuration {
namespace {

// Over UDP the device chooses the stream's parameters.
bool TakesStreamParameters(const Command& command) {
  return command.Transport() != network::transport::ChannelType::UdpSocket;
}

void EncodeInputSubscription(Command& command) {
  if (!TakesStreamParameters(command)) {
    return;
  }
  if (command.Values().size() % 2 != 0) {
    Refuse("this function requires a vector of an even number of integers.");
  }
  AppendLowBytes(command, command.Values());
}

void EncodeOutputSubscription(Command& command) {
  if (!TakesStreamParameters(command)) {
    return;
  }
  const auto values = RequireExactValues(command, 4, "this function requires a vector of four integers.");
  command.payload.U8(LowByte(values[0])).I32Le(values[1]).I32Le(values[2]).I32Le(values[3]);
}

std::uint32_t KnownSampleFormat(std::uint16_t format) { return format <= 4 ? format : 0; }

void DecodeSubscription(const Command&, Response& response) {
  ByteReader in(response.payload);
  const AudioStreamSubscription subscription{
      .info = {.firstField = in.U32Le(), .channels = in.U8(), .format = KnownSampleFormat(in.U16Le())},
      .lastField = in.U16Le()};
  if (WasReadExactly(in)) {
    response.SetRecord(ResponseValueType::AudioStreamSubscription, subscription);
  }
}

// The device may answer with a bare number in place of a subscription.
void DecodeOutputSubscription(const Command& command, Response& response) {
  ByteReader in(response.payload);
  response.SetInteger(in.Remaining() == sizeof(std::int32_t) ? in.I32Le() : 0);
  DecodeSubscription(command, response);
}

constexpr Property InputAudioStreamSubscribe{
    .name = "input_audio_stream_subscribe",
    .access = ReadOnly,
    .products = {{AnyVexa, {7, 25, 7}, AnyVersion, KnownBuilds}},
    .hidden = true,
    .op = OpRule::GetOnly,
    .encode = EncodeInputSubscription,
    .decode = DecodeSubscription,
};

constexpr Property OutputAudioStreamSubscribe{
    .name = "output_audio_stream_subscribe",
    .access = ReadOnly,
    .products = {{AnyVexa, {7, 24, 7}, AnyVersion, KnownBuilds}},
    .hidden = true,
    .op = OpRule::GetOnly,
    .encode = EncodeOutputSubscription,
    .decode = DecodeOutputSubscription,
};

void EncodeWord(Command& command) { command.payload.I32Le(command.Values().front()); }

void DecodeFrames(const Command&, Response& response) { response.valueType = ResponseValueType::AudioFrames; }

constexpr Property AudioStreamFrames{
    .name = "audio_stream_frames",
    .products = {{AnyVexa, {254, 254, 254}, AnyVersion, KnownBuilds}},
    .op = OpRule::GetOnly,
    .encode = EncodeWord,
    .decode = DecodeFrames,
};

constexpr Property AudioStreamUnsubscribe{
    .name = "audio_stream_unsubscribe",
    .products = {{AnyVexa, {255, 255, 255}, AnyVersion, KnownBuilds}},
    .hidden = true,
    .encode = EncodeWord,
};

}  // namespace

void RegisterAudioStream(command::CommandRegistry& registry) {
  Register(registry,
           {&InputAudioStreamSubscribe, &OutputAudioStreamSubscribe, &AudioStreamFrames, &AudioStreamUnsubscribe});
}

}  // namespace zelmar::device::configuration
