/*
 * Runs audio commands against scripted devices and checks both directions of the translation. A
 * table row holds the command, the device, the values passed in, the expected request, the
 * scripted reply and the expected result. In a request, "=" marks a set and "?" a get, followed by
 * the payload bytes. An empty request goes with an expected refusal. Where a record, status or
 * push flag matters more than the text, the reply goes through Decoded instead.
 */
#include <gtest/gtest.h>

#include "Device/Configuration/AudioRecords.h"
#include "native/Device/Configuration/ScriptedDevice.h"

namespace zelmar::test {
namespace {

using enum device::ProductType;
using namespace device::configuration;

constexpr DeviceKind FactoryHub = InFactory(VexaHub);

TEST(AudioProcessing, EncodesAndDecodes) {
  const std::string bounds = "ErrorUnknownArgument: BoundedValueException: ";
  // Replies are big-endian: 81 02 is 33026 and ff f6 is -10, while the lone byte 81 gives -1. The
  // limit of the noise level depends on firmware, so 255 passes on 1.3.0 but not on 2.2.0. The
  // canceller flag is inverted on the wire: 0 goes out as 01 and 7 as 00. In the AGC set, -3
  // becomes fd 00 (-3 * 256) and the final 2 becomes ff.
  ExpectCases({
      {"rt60", {Qorb5}, {}, "5/58/5 ?", "81 02", "33026"},
      {"rt60", {Qorb5}, {}, "5/58/5 ?", "81", "-1"},
      {"echo_attenuation_level", {Qorb7}, {}, "1/57/2 ?", "ff f6", "-10"},
      {"noise_reduction_level", {Qorb9, {1, 3, 0}}, {255}, "18/1/8 = ff", "", "255 Off"},
      {"noise_reduction_level", {Qorb9, {2, 2, 0}}, {255}, "", "", OutOfRange("0<=255<=2")},
      {"echo_reduction_level", {Qorb7, {2, 3, 0}}, {255}, "", "", OutOfRange("0<=255<=2")},
      {"echo_cancellation_enabled", {VexaHub}, {0}, "8/2 = 01 route 92 09 00 00 00", "", "1 Disabled"},
      {"echo_cancellation_enabled", {VexaHub}, {7}, "8/2 = 00 route 92 09 00 00 00", "", "0 Enabled"},
      {"program_audio_mode", {VexaHub}, {}, "5/29 ?", "01", "'Program Audio Mode: Enabled'"},
      {"program_audio_mode", {VexaHub}, {}, "5/29 ?", "02", "'Invalid PA status.'"},
      {"agc_enable",
       {Qorb9},
       {1, 0, 1, 0, 0, 3000, -3, 2},
       "8/81/8 = 01 00 01 00 00 00 0b b8 fd 00 ff",
       "",
       "record 25"},
      {"agc_enable", {Qorb9}, {1, 0, 1, 0, 1001, 9, 0, 0}, "", "", bounds + "Attack MS !(0<=1001<=1000)"},
      {"agc_enable", {Qorb9}, {1, 0, 1, 0, 5, 10, 0, 3}, "", "", bounds + "AGC Knee q8 !(0<=3<=2)"},
      {"agc_enable", {Qorb9}, {}, "8/81/8 ?", "01 00 01 00 00 00 0b b8 fd 00", "-1"},
  });
  // fc80 is -896, or -3.5 in steps of 1/256, and must read as -3: the fraction is cut towards
  // zero. The last byte stays raw, 128, and is not mapped back to the 0 to 2 that a set takes.
  EXPECT_EQ(Decoded("agc_enable", {Qorb9}, "01 00 02 03 0102 0304 fc80 80")->GetRecord<AgcSettings>(),
            (AgcSettings{1, 0, 2, 3, 0x0102, 0x0304, -3, 128}));
  EXPECT_TRUE(
      Decoded("agc_enable", {Qorb9}, "", {1, 0, 0, 0, 1, 10, 0})->message.ends_with("2 = full soft-knee (255))"));
  // A leading 0 marks a push event, whereas an empty reply is a transport error.
  EXPECT_TRUE(Decoded("program_audio_mode", {VexaHub}, "00")->pushEvent);
  EXPECT_EQ(Decoded("program_audio_mode", {VexaHub}, "")->status, "ErrorTransport");
}

TEST(AudioProcessing, TheHubPassesCancellerRequestsOnToItsComponents) {
  const std::string answer = "'Argument Mask: 0x120\nArguments: 0x1, 0xab\n'";
  // The mask 0x120 goes out little-endian as 20 01 00 00; it has two bits set and comes with two
  // arguments, 01 and ab. On the hub a port mask comes first and ends up in the wrapping (wrap 5),
  // not in the payload. A port and mask without arguments count as a get, which aec_bar refuses on
  // the hub.
  ExpectCases({
      {"aec_bar", {VexaBar}, {0x120}, "9/1 ? 20 01 00 00", "20 01 00 00 01 ab", answer},
      {"afc_bar", {VexaPod}, {0x120, 1, 0xab}, "9/4 = 20 01 00 00 01 ab", "", answer},
      {"afc_bar", {VexaHub}, {5, 0x120, 1, 0xab}, "9/4 = 20 01 00 00 01 ab wrap 5 route 92 09 00 00 00", "", answer},
      {"aec_bar", {VexaHub}, {5, 0x120}, "", "", Refused("this command is write only.")},
      {"afc_bar_idx",
       {VexaHub},
       {2, 1},
       "9/4 ? 01 00 00 00 route 92 09 00 10 01 04 00",
       "01 00 00",
       "'Invalid payload data size returned.'"},
      {"aec_bar_idx",
       {VexaHub},
       {2},
       "",
       "",
       Refused("this function requires the port mask, the argument mask and the list of arguments according to mask.")},
  });
}

TEST(AudioDiagnostics, EncodesAndDecodes) {
  const std::string port = "'Port index:12  MAC address: 1:2:3:4:5:ab'";
  // Surplus values are dropped: loopback sends 01 02 03 for four values, but only 01 when an
  // operand is lacking and only 00 when the first value is 0. The debug masks are 32-bit
  // little-endian, so 258 is 02 01 00 00. The port index prints in decimal, the address in
  // hexadecimal.
  ExpectCases({
      {"audio_loopback", FactoryHub, {1, 2, 3, 4}, "7/13 = 01 02 03", "", "1"},
      {"audio_loopback", FactoryHub, {1, 2}, "7/13 = 01", "", "1"},
      {"audio_loopback", FactoryHub, {0, 2, 3}, "7/13 = 00", "", "0"},
      {"audio_clock_vco", FactoryHub, {0, 50}, "7/14 = 00", "", "0"},
      {"audio_clock_vco", FactoryHub, {1, 100}, "7/14 = 01 64", "", "'VCO disabled.Value: 64'"},
      {"audio_clock_vco", FactoryHub, {1, 101}, "", "", OutOfRange("0<=101<=100")},
      {"audio_clock_vco",
       FactoryHub,
       {1},
       "",
       "",
       Refused(R"(this function requires either "0" as argument or "1" and a percentage value. )")},
      {"audio_debug_port", {VexaBar}, {12, 1, 2, 3, 4, 5, 0xab}, "9/12 = 0c 01 02 03 04 05 ab", "", port},
      {"audio_debug_port", {VexaHub}, {3, 12, 1, 2, 3, 4, 5, 0xab}, "9/12 = 0c 01 02 03 04 05 ab wrap 3", "", port},
      {"audio_debug_port", {VexaHub}, {}, "9/12 ?", "0c 01 02 03 04 05", "'Invalid payload data size returned.'"},
      {"box_audio_debug_mask", {VexaHub}, {258, -1, 9}, "9/13 = 02 01 00 00 ff ff ff ff", "", "258"},
      {"bar_audio_debug_mask", {VexaHub}, {3, 1, 2}, "9/14 = 01 00 00 00 02 00 00 00 wrap 3", "", "1"},
      {"bar_audio_debug_mask", {VexaHub}, {1, 2}, "", "", Refused("this command is write only.")},
      {"bar_audio_debug_mask", {VexaBar}, {}, "9/14 ?", "01 02 03", "0 Invalid payload data size returned."},
  });
}

TEST(Microphone, TheHubIsToldOnlyWhichDeviceToMute) {
  // The hub's payload is the device id 04 alone, without the value. Its reply must repeat that id
  // before the state, so 03 01 is rejected.
  ExpectCases({
      {"microphone_mute", {Qorb9}, {1}, "8/39/8 = 01", "", "1 true"},
      {"microphone_mute", {VexaHub}, {0}, "1/0 = 04", "04 00", "0 false"},
      {"microphone_mute", {VexaHub}, {}, "1/17 ? 04", "04 01", "1 true"},
      {"microphone_mute", {VexaHub}, {}, "1/17 ? 04", "03 01", "'Invalid DeviceId.'"},
      {"microphone_mute", {VexaHub}, {}, "1/17 ? 04", "04", "'Invalid payload data size returned.'"},
  });
}

TEST(AudioStream, SubscriptionsAreGetsThatCarryValues) {
  const DeviceKind udpHub{.product = VexaHub, .transport = network::transport::ChannelType::UdpSocket};
  // Four values become one byte and three 32-bit little-endian numbers, 48000 being 80 bb 00 00.
  // The reply 07 01 00 00 reads as 0x107, or 263. Over UDP the subscribing get carries no payload.
  ExpectCases({
      {"output_audio_stream_subscribe",
       {VexaBar},
       {1, 48000, 2, 3},
       "7/24 ? 01 80 bb 00 00 02 00 00 00 03 00 00 00",
       "07 01 00 00",
       "263"},
      {"output_audio_stream_subscribe", udpHub, {1, 2, 3}, "7/24 ?", "07 01 00 00 00", "0"},
      {"output_audio_stream_subscribe",
       {VexaBar},
       {1, 2, 3},
       "",
       "",
       Refused("this function requires a vector of four integers.")},
      {"input_audio_stream_subscribe", {VexaPod}, {1, 2}, "7/25 ? 01 02", "07 01 00 00", "''"},
      {"input_audio_stream_subscribe", udpHub, {1}, "7/25 ?", "00 00 00 00 00 00 00 00 00", "record 11"},
      {"input_audio_stream_subscribe",
       {VexaPod},
       {1, 2, 3},
       "",
       "",
       Refused("this function requires a vector of an even number of integers.")},
      {"audio_stream_frames", {VexaHub}, {480}, "254/254 ? e0 01 00 00", "01 02", "record 12"},
      {"audio_stream_unsubscribe", {VexaHub}, {1}, "255/255 = 01 00 00 00", "", "1"},
  });
  const auto subscribe = [](const std::string& reply) {
    return Decoded("output_audio_stream_subscribe", {VexaHub}, reply)->GetRecord<AudioStreamSubscription>();
  };
  EXPECT_EQ(subscribe("80bb0000 02 0400 0901"), (AudioStreamSubscription{{48000, 2, 4}, 0x109}));
  // A format of 5 reads as 0, where the 4 above was kept.
  EXPECT_EQ(subscribe("80bb0000 02 0500 0901").info.format, 0U);
}

}  // namespace
}  // namespace zelmar::test
