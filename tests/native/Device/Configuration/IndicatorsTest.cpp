/*
 * Checks the commands for lights and displays: how levels, patterns and LED numbers are packed,
 * and which values are refused. On the hub, rpi_led_state becomes two requests, a level and then a
 * pattern, and the second test checks their order, the pause between them and what happens when
 * the first fails.
 */
#include <gtest/gtest.h>

#include "native/Device/Configuration/ScriptedDevice.h"
#include "support/Services/ShortenedClock.h"

namespace zelmar::test {
namespace {

using enum device::ProductType;
using namespace std::chrono_literals;

TEST(Indicators, EncodesAndDecodes) {
  // LED numbers are collected in a 16-bit little-endian mask: 0, 10, 3 and 3 give 0x409, sent as
  // 09 04, so duplicates do no harm. A pattern starting with 2 repeats each level with a zero
  // after its pair. The colour test checks its first value, sent in three bytes, but clamps the
  // others: 101 becomes 64 and -5 becomes 00.
  ExpectCases({
      {"led_level",
       InFactory(VexaBar),
       {11, 255, 0, 16, 100},
       "7/6 = 0b ff 00 10 64",
       "",
       "'LED ID: 0x0b, RED Level: 255, GREEN Level: 0, BLUE Level: 16, Brightness: 100'"},
      {"led_level",
       InFactory(Qorb9),
       {7, 1, 2, 3, 4, 5},
       "7/9/7 = 07 01 02 03 04 05",
       "",
       "'failed to get LED level data'"},
      {"led_level", InFactory(Qorb9), {8, 1, 2, 3, 4}, "", "", FailedCheck("0<=8<=7")},
      {"box_led_level", {VexaHub}, {17, 34, 51, 68, 0, 10, 3, 3}, "1/14 = 09 04 11 22 33 44", "", "9"},
      {"box_led_level", {VexaHub}, {0, 0, 0, 0, -1}, "", "", FailedCheck("0<=-1<=10")},
      {"box_led_pattern", {VexaHub}, {0, 17, 4660, 34, 22136, 0, 10}, "1/15 = 01 04 11 34 12 22 78 56", "", "1"},
      {"box_led_pattern",
       {VexaHub},
       {2, 17, 4660, 34, 22136, 0},
       "1/15 = 01 00 11 34 12 11 00 00 22 78 56 22 00 00",
       "",
       "1"},
      {"bar_led_level", {VexaHub}, {63, 1, 2, 3}, "2/6 = 01 02 03 route 92 09 00 00 00", "", "1"},
      {"bar_led_level",
       {VexaHub},
       {1, 2, 3},
       "",
       "",
       Refused("this function requires the port mask, the color mode, the brightness enum and the dot/ring mode "
               "arguments.")},
      {"bar_led_pattern", {VexaPod}, {1, 2, 3}, "1/19 = 01 02", "", "1"},
      {"bar_led_pattern",
       {VexaPod},
       {1},
       "",
       "",
       Refused("this function requires the pattern sub-selection and the pattern enum arguments.")},
      {"bar_led_colour_test", InFactory(VexaBar), {131071, 50, 101, -5, 100}, "7/29 = ff ff 01 32 64 00 64", "", "255"},
      {"bar_led_colour_test", InFactory(VexaBar), {0, 0, 0, 0, 0}, "", "", OutOfRange("1<=0<=131071")},
      {"display_brightness", {Qorb5}, {4000}, "6/2/5 = 0f a0", "", "4000"},
      {"display_brightness", {Qorb5}, {-1}, "", "", FailedCheck("0<=-1<=4000")},
      {"backlight_level", InFactory(Qorb5), {400}, "", "", OutOfRange("0<=400<=255")},
      {"rpi_led_state", {Qorb9}, {1, 2, 4}, "8/66/8 = 01 02 04", "", "1"},
      {"rpi_led_state", {Qorb9}, {2, 0, 0}, "", "", FailedCheck("0<=2<=1")},
      {"rpi_led_state", {VexaHub}, {2, 0, 5}, "", "", FailedCheck("0<=5<=4")},
      {"rpi_led_state",
       {VexaHub},
       {1, 1, 2},
       "1/14 = 00 02 00 ff 00 64; 1/15 = 00 02 00 f4 01 00 00 00 64 e8 03 64 00 00",
       "",
       "''"},
      {"rpi_led_state",
       {VexaHub},
       {0, 0, 0},
       "1/14 = 80 00 ff 0f 00 00; 1/15 = 80 00 00 64 00 00 00 00 00 64 00 00 00 00",
       "",
       "''"},
  });
}

TEST(Indicators, TheHubsStatusPatternFollowsItsLevelAfterAPauseAndOnlyOnSuccess) {
  ScriptedDevice hub({VexaHub});
  EXPECT_FALSE(hub.agent.InvokeWithValues("rpi_led_state", {0, 0, 1})->Ok());
  // Function 14 is the level; a 15 here would mean that the pattern was sent after a failure.
  for (const WireRequest& request : hub.Requests()) {
    EXPECT_EQ(request.function, 14);
  }

  // From here on sets are answered, so the command can get past the level.
  hub.EchoSetsAndAnswerWith({});
  // Must exist before the command runs, or its pause would not be counted.
  const PauseRecorder pauses;
  EXPECT_TRUE(hub.agent.InvokeWithValues("rpi_led_state", {0, 0, 1})->Ok());
  EXPECT_EQ(pauses.Count(100ms), 1U);
  const std::vector<WireRequest> requests = hub.Requests();
  // Comparing the last two entries leaves earlier requests out; consecutive numbers show that
  // nothing came between level and pattern.
  EXPECT_EQ(requests.back().sequence, requests.at(requests.size() - 2).sequence + 1);
}

}  // namespace
}  // namespace zelmar::test
