/*
 * Checks the factory commands row by row: the arguments of a command, the request they must
 * produce, the scripted reply and the outcome decoded from it. ExpectCases runs each row on a
 * fresh device, and a row without a reply has its set echoed. Refused rows have an empty request,
 * which proves that nothing was sent.
 */
#include <gtest/gtest.h>

#include "native/Device/Configuration/ScriptedDevice.h"

namespace zelmar::test {
namespace {

using enum device::ProductType;

// With chip1 set, the requests of this hub carry no routing header; InFactory(VexaHub), which
// leaves it false, gets one on the same poe_direct_register read.
constexpr DeviceKind Hub{.product = VexaHub, .build = device::firmware::BuildType::Manufacturing, .chip1 = true};

// Nonzero switches are sent as 01, so 7 and 5 both become 1. The last two arguments of
// poe_led_test become single bits, 1 << (n & 7): 19 gives 1 << 3 = 08 and -1 gives 1 << 7 = 80.
TEST(ProductionLine, SelfTestsAndPatterns) {
  ExpectCases({
      {"test_emmc", InFactory(Qorb9), {7}, "7/24/7 = 00 01", "", "1"},
      {"test_eeprom", InFactory(Qorb9), {7}, "7/14/7 = 01", "", "1"},
      {"test_eeprom", InFactory(VexaBar), {7}, "7/0 =", "", "-1"},
      {"test_eeprom", InFactory(VexaBar), {}, "", "", Refused("this command is write only.")},
      {"test_aux_loopback", InFactory(Qorb9), {0}, "7/181/7 = 01", "", "'success'"},
      {"rpi_gpio_test", Hub, {5, 2}, "7/15 = 01 02", "", "1"},
      {"rpi_gpio_test",
       Hub,
       {1},
       "",
       "",
       Refused("this function requires the enable/disable argument and the test mode argument.")},
      {"poe_led_test", Hub, {1, 0, 11}, "7/9 = 01 01 08", "", "1"},
      {"poe_led_test", Hub, {0, 19, -1}, "7/9 = 00 08 80", "", "0"},
  });
}

// The number of arguments chooses between get and set. Byte order depends on the command: 4660 is
// 0x1234 and goes out as 34 12 for poe_direct_register, but as 12 34 for the physical and MMD
// registers, whose answers are still read low byte first. That is why those rows script a reply
// instead of relying on the echo. A size argument of 1 cuts 515 (0x0203) down to its low byte, 03.
TEST(ProductionLine, Registers) {
  const std::string invalid = "ErrorUnsupportedCommand: InvalidCommandArgument: the ";
  ExpectCases({
      {"audio_codec_register", Hub, {0, 109}, "1/10 ? 00 6d", "00 6d", "'Invalid response data size (2).'"},
      {"audio_codec_register", Hub, {1, 5, 255}, "1/10 = 01 05 ff", "01 05 ff 01", "255"},
      {"audio_codec_register",
       Hub,
       {},
       "",
       "",
       Refused("this function requires 2 (two) integer arguments for \"Get\" and 3 (three) for \"Set\". ")},
      {"audio_codec_register",
       Hub,
       {2, 1},
       "",
       "",
       invalid + "first argument of this command should be either 0 (Codec A) or 1 (Codec B). "},
      {"audio_codec_register",
       Hub,
       {0, 110},
       "",
       "",
       invalid + "second argument of this command (Register#) should be between: 0 and 109. "},
      {"poe_direct_register",
       Hub,
       {1, 200, -1},
       "",
       "",
       invalid + "third argument of this command (Register value) should be between: 0 and 65535. "},
      {"poe_direct_register", Hub, {1, 200, 4660}, "7/10 = 01 c8 34 12", "", "4660"},
      {"poe_direct_register", InFactory(VexaHub), {1, 200}, "7/10 ? 01 c8 route 12 09 00 00", "01 c8 34", "52"},
      {"poe_direct_register", Hub, {1, 200}, "7/10 ? 01 c8", "", "-1"},
      {"emac_direct_register", Hub, {18, 9, 515}, "1/11 = 12 00 04 03 02 00 00", "34 12 00 00 01", "4661"},
      {"emac_direct_register", Hub, {18, 1, 515}, "1/11 = 12 00 01 03", "03", "3"},
      {"emac_physical_direct_register", Hub, {1, 2, 4660}, "1/12 = 01 02 00 12 34", "01 02 00 34 12", "4660"},
      {"emac_direct_mmd_register", Hub, {1, 2, 3}, "1/13 ? 01 02 03", "34", "-1"},
      {"emac_direct_mmd_register", Hub, {1, 2, 3, 4660}, "1/13 = 01 02 03 12 34", "34 12", "4660"},
      {"emac_direct_mmd_register",
       Hub,
       {1, 2},
       "",
       "",
       Refused("this function requires 3 (three) integer arguments for \"Get\" and 4 (four) for \"Set\". ")},
  });
}

}  // namespace
}  // namespace zelmar::test
