/*
 * Checks the reset and shutdown commands and the USB speed query, with emphasis on which product,
 * firmware version and build type may use them. An unsupported combination is refused without a
 * request.
 */
#include <gtest/gtest.h>

#include "native/Device/Configuration/ScriptedDevice.h"

namespace zelmar::test {
namespace {

using enum device::ProductType;

// 258 must be refused and not cut to its low byte, which would be the valid value 2. For
// system_reset, version 1.11.9 is refused in a release build, while a development build gets
// through with 1.0.0.
TEST(Resets, EncodeAndDecode) {
  ExpectCases({
      {"devadmin_reset", {Qorb9}, {2}, "128/2/8 = 02", "", "2 factory"},
      {"devadmin_reset", {Qorb9}, {258}, "", "", Refused("invalid value for this hardware type. ")},
      {"config_data_reset", {VexaHub}, {1}, "0/20 = 01", "", "'Config Data Reset: in progress.'"},
      {"config_data_reset", {VexaHub}, {1}, "0/20 = 01", "00", "'Config Data Reset: completed.'"},
      {"power_reset", {VexaHub}, {1}, "1/1 =", "", "-1"},
      {"power_reset", InFactory(Qorb9), {1}, "7/35/7 = 01", "", "1"},
      {"power_reset", InFactory(VexaBar), {1}, "", "", Unsupported()},
      {"chip1_shutdown", {VexaHub}, {}, "0/14 = route 92 09 00 00 00", "", "-1"},
      {"system_reset", {VexaHub, {1, 11, 9}}, {1}, "", "", Unsupported()},
      {"system_reset", {VexaHub, {1, 0, 0}, device::firmware::BuildType::Development}, {7}, "1/27 =", "", "-1"},
  });
}

// The same version can fall on either side of the limit: 1.7.0 is enough for Qorb5 but not for
// Qorb9.
TEST(Resets, OnlyNewerFirmwareReportsItsUsbSpeed) {
  ExpectCases({
      {"usb_speed_mode", {Qorb5, {1, 6, 9}}, {}, "", "", Refused("this command is write only.")},
      {"usb_speed_mode", {Qorb5, {1, 7, 0}}, {}, "5/60/5 ?", "01", "1 full"},
      {"usb_speed_mode", {Qorb9, {1, 7, 0}}, {}, "", "", Refused("this command is write only.")},
      {"usb_speed_mode", {Qorb9, {2, 0, 0}}, {}, "8/60/8 ?", "02", "2 high"},
  });
}

}  // namespace
}  // namespace zelmar::test
