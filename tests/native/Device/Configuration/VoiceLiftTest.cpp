/*
 * Checks the voice lift commands, whose requests on function group 9 start with a four-byte
 * little-endian mask that selects the setting and end with the hub's routing suffix. The tables
 * cover single requests, the ordered sequence behind vl_enabled and the bar selection that
 * precedes a position override. Separate tests convert gains in both directions and make one step
 * of a sequence fail to see what is sent next.
 */
#include <gtest/gtest.h>

#include "Device/Configuration/GeometryRecords.h"
#include "native/Device/Configuration/ScriptedDevice.h"

namespace zelmar::test {
namespace {

using namespace device::configuration;

const DeviceKind Hub{device::ProductType::VexaHub};

// What follows every request that the hub routes.
const std::string Routed = " route 92 09 00 00 00";

TEST(VoiceLift, EncodesAndDecodes) {
  // A reply has to repeat the mask of its request: vl_mute asks with 00 00 00 04, so an answer
  // with 00 00 00 08 is rejected even though a value follows. A gain of 40 travels as c2 62 4a 40,
  // the little-endian float 3.1623, which is the square root of ten.
  ExpectCases({
      {"vl_core_algo", Hub, {0x100000}, "9/5 ? 00 00 10 00" + Routed, "00 00 10 00 01", "'Mask: 0x100000, 0x1'"},
      {"bubble_param",
       Hub,
       {1, 0x1ab},
       "9/15 = 01 00 00 00 ab" + Routed,
       "01",
       "'Invalid payload data size returned.'"},
      {"vl_mute", Hub, {1}, "9/5 = 00 00 00 04 01" + Routed, "", "1 On"},
      {"vl_mute", Hub, {5}, "", "", OutOfRange("0(Off) <= 5 <= 1(On)")},
      {"vl_mute", Hub, {}, "9/5 ? 00 00 00 04" + Routed, "00 00 00 08 01", "'Invalid argument mask returned.'"},
      {"vl_mute", Hub, {}, "9/5 ? 00 00 00 04" + Routed, "00 00 00 04", "'Invalid payload data size returned.'"},
      {"vl_spot_selected", Hub, {1}, "9/15 = 02 00 00 00 01" + Routed, "", "1 RoomB"},
      {"vl_spot_selected", Hub, {}, "9/15 ? 02 00 00 00" + Routed, "02 00 00 00 01", "1 RoomB"},
      {"vl_cfg_save", Hub, {1}, "9/15 = 10 00 00 00 01" + Routed, "", "'Mask: 0x10, 0x1'"},
      {"vl_bubble_save", Hub, {1}, "9/15 = 00 01 00 00 01" + Routed, "", "'Mask: 0x100, 0x1'"},
      {"vl_cfg_save", Hub, {2}, "", "", OutOfRange("1 <=  2 <= 1")},
      {"vl_spot_gain", Hub, {40}, "9/5 = 00 00 00 08 c2 62 4a 40" + Routed, "", "40"},
      {"vl_spot_gain", Hub, {41}, "", "", OutOfRange(" -24 <= 41 <= 40 ")},
      {"vl_spot_talker_pos",
       Hub,
       {1, -2, 3},
       "9/5 = 20 00 00 00 01 00 00 00 fe ff ff ff 03 00 00 00" + Routed,
       "",
       "record 19"},
      {"vl_spot_talker_pos", Hub, {1}, "", "", Refused("this function requires the set of coordinates (x,y,z)")},
      {"action_trigger_bar_id_3", Hub, {0}, "1/32 = 00 03", "", "0 BarIdentify"},
  });
  // Coordinates are signed 32-bit little-endian numbers, so fe ff ff ff has to come back as -2.
  EXPECT_EQ(Decoded("vl_spot_talker_pos", Hub, "20000000 01000000 feffffff 03000000")->GetRecord<TalkerPositionValue>(),
            (TalkerPositionValue{1, -2, 3}));
}

TEST(VoiceLift, EverySpotGainReadsBackAndANonsensicalOneIsTheLowest) {
  ScriptedDevice hub(Hub);
  hub.EchoSetsAndAnswerWith({});
  // The echo returns the float that was sent, so a conversion back that cut off the fraction
  // instead of rounding could land one step away from the gain that was set.
  for (int gain = -24; gain <= 40; ++gain) {
    EXPECT_EQ(hub.agent.InvokeWithValues("vl_spot_gain", {gain})->integer, gain);
  }
  // As little-endian floats these are 0, -1, infinity and a NaN. None of them converts to a usable
  // gain, and the decoder answers with the lower limit.
  for (const std::string gain : {"00000000", "000080bf", "0000807f", "0000c07f"}) {
    EXPECT_EQ(Decoded("vl_spot_gain", Hub, "00000008" + gain)->integer, -24) << gain;
  }
}

TEST(VoiceLift, DisablingUndoesEnablingInReverse) {
  const auto bubble = [](const std::string& mode) { return "9/15 = 01 00 00 00 " + mode + Routed; };
  const auto echo = [](const std::string& state) { return "9/1 = 20 00 00 00 " + state + " wrap 63" + Routed; };
  const auto feedback = [](const std::string& state) { return "9/4 = 01 00 00 00 " + state + " wrap 63" + Routed; };
  const auto core = [](const std::string& state) { return "9/5 = 00 00 10 00 " + state + Routed; };
  // The response is that of the last request in the sequence, which is why enabling reports mask
  // 0x100000 and disabling reports mask 0x1. A get reads the core setting alone.
  ExpectCases({
      {"vl_enabled",
       Hub,
       {1},
       bubble("02") + "; " + echo("01") + "; " + feedback("01") + "; " + core("01"),
       "",
       "'Mask: 0x100000, 0x1'"},
      {"vl_enabled",
       Hub,
       {0},
       core("00") + "; " + feedback("00") + "; " + echo("00") + "; " + bubble("00"),
       "",
       "'Mask: 0x1, 0x0'"},
      {"vl_enabled", Hub, {}, "9/5 ? 00 00 10 00" + Routed, "00 00 10 00 01", "1 Enabled"},
      {"vl_enabled", Hub, {2}, "", "", OutOfRange("0(Disabled) <= 2 <= 1(Enabled)")},
  });
}

TEST(VoiceLift, AFailedStepEndsTheSequence) {
  ScriptedDevice hub(Hub);
  // Function 1 is the second step of enabling, so the first step succeeds and the second gets no
  // answer.
  hub.channel->AnswerValues(
      [](const WireRequest& request) { return request.function == 1 ? std::nullopt : std::optional(request.payload); });
  EXPECT_FALSE(hub.agent.InvokeWithValues("vl_enabled", {1})->Ok());
  const std::vector<WireRequest> requests = hub.Requests();
  ASSERT_GE(requests.size(), 3U);
  // Request 0 is the first step and request 1 the failing one, with the next sequence number. Had
  // the failure been passed over, request 2 would be the feedback step, function 4; had only the
  // failed step been sent again, it would be function 1.
  EXPECT_EQ(requests[1].sequence, requests[0].sequence + 1);
  EXPECT_EQ(requests[2].function, 15) << "The resend starts from the first step.";
}

TEST(VoiceLift, ABarIsSelectedBeforeItsPositionIsTouched) {
  const std::string select = "9/15 = 04 00 00 00 02" + Routed + "; ";
  // After the mask come orientation 7 and rotation 3 in one byte each, then x = 1, y = -2 and z =
  // 256 in four bytes each. The bar id is not among them; it travels in the selecting request, so
  // that one has to go first.
  const std::string position = "08 00 00 00 07 03 01 00 00 00 fe ff ff ff 00 01 00 00";
  const std::string usage = Refused(
      R"(this function requires the bar Id <0,1,2,3,4,5> for both "get" and "set" plus the orientation, rotation and )"
      R"(coordinates (x,y,z) for "set".)");
  const std::string bounds = "ErrorUnknownArgument: BoundedValueException ";
  // The argument count decides the direction: one is a get, six are a set, and none or two are
  // refused. Limits are checked before anything is sent, so a bad value does not leave another bar
  // selected. A rotation of -1 is reported as 255, while bar 258 is not cut down to 2.
  ExpectCases({
      {"vl_pos_override", Hub, {2}, select + "9/15 ? 08 00 00 00" + Routed, position, "record 20"},
      {"vl_pos_override",
       Hub,
       {2, 7, 3, 1, -2, 256},
       select + "9/15 = " + position + Routed,
       "08 00 00 00",
       "'Mask: 0x8'"},
      {"vl_pos_override", Hub, {}, "", "", usage},
      {"vl_pos_override", Hub, {1, 2}, "", "", usage},
      {"vl_pos_override", Hub, {6}, "", "", bounds + "(bar Id): !(0<=6<=5)"},
      {"vl_pos_override", Hub, {258}, "", "", bounds + "(bar Id): !(0<=258<=5)"},
      {"vl_pos_override", Hub, {1, 8, 0, 0, 0, 0}, "", "", bounds + "(bar orientation): !(0<=8<=7)"},
      {"vl_pos_override", Hub, {1, 0, -1, 0, 0, 0}, "", "", bounds + "(bar rotation): !(0<=255<=3)"},
  });
  EXPECT_EQ(Decoded("vl_pos_override", Hub, position, {2})->GetRecord<BarPositionOverrideValue>(),
            (BarPositionOverrideValue{7, 3, {1, -2, 256}}));
}

}  // namespace
}  // namespace zelmar::test
