/*
 * Checks the decoding of temperatures, uptimes, error flags and status records from scripted
 * replies. Layout and byte order vary with product and build, so the same property name can appear
 * with different requests and replies. Short replies turn into -1 or an error text, depending on
 * the command.
 */
#include <gtest/gtest.h>

#include "Device/Configuration/DeviceRecords.h"
#include "native/Device/Configuration/ScriptedDevice.h"

namespace zelmar::test {
namespace {

using enum device::ProductType;
using device::configuration::DeviceStatusValue;

TEST(Health, TemperaturesAndUptimes) {
  const std::string allFour = "01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00";
  // The four core commands share one reply and each picks its own 32-bit little-endian number. The
  // module and chip replies repeat the two request bytes first, then hold two numbers: the maximum
  // reads the second (0x37, 55) and the current value the first (0x21, 33). Byte order differs: 00
  // 01 00 02 is 65538 on Qorb7, while 00 00 01 00 is 65536 on the hub.
  ExpectCases({
      {"core_temperature", {VexaHub}, {}, "7/7 ?", allFour, "1"},
      {"core_max_temperature", InFactory(VexaBar), {}, "7/7 ?", allFour, "2"},
      {"core1_temperature", InFactory(VexaHub), {}, "7/7 ?", allFour, "3"},
      {"core1_max_temperature", InFactory(Qorb9), {}, "7/146/7 ?", allFour, "4"},
      {"core_max_temperature", {Qorb5}, {}, "5/28/5 ?", "00 00 01 2a", "298"},
      {"core_temperature", {Qorb9}, {}, "8/27/8 ?", "2a 01 01", "42"},
      {"vexa_max_temp_module_0", {VexaHub}, {}, "5/24 ? 0e 02", "0e 02 01 00 00 00 37 00 00 00", "55"},
      {"vexa_temp_chip_0", {VexaHub}, {9}, "5/24 ? 01 01", "01 01 21 00 00 00 37 00 00 00", "33"},
      {"vexa_temp_module_1", {VexaHub}, {}, "5/24 ? 0a 02", "0a 02 21 00 00 00 37 00 00", "-1"},
      {"up_time", {Qorb7}, {}, "1/29/2 ?", "00 01 00 02", "65538"},
      {"up_time_vexa_module_5", {VexaHub}, {}, "5/23 ? 0f 02", "0f 02 00 00 01 00", "65536"},
      {"accelerometer_temp_component_0", {VexaHub}, {}, "5/15 ? 04", "04 10 01", "272"},
      {"accelerometer_temp_component_0", {VexaPod}, {}, "5/15 ?", "10 01 00 00", "272"},
      {"accelerometer_temp_component_1", InFactory(VexaBar), {}, "7/17 ?", "32 35", "'25'"},
  });
}

TEST(Health, StatesAndErrorFlags) {
  // For sticky_errors a first value of 1 means set and 0 means get. In its reply the last two
  // bytes land in bits 0 to 7 and 16 to 23, so 11 22 gives 0x220011. The power_state reply has two
  // header bytes and then eight per port in the mask: 0a names ports 1 and 3, and the three bytes
  // left for port 3 are too few to be printed.
  ExpectCases({
      {"cores_status_chip_1",
       {VexaHub},
       {},
       "5/22 ? 02 01",
       "02 01 01 0a ff 00 00 00 00",
       "'All UP Flag: Yes\nData: 0a ff 00 00 00 00'"},
      {"cores_status_module_0", {VexaHub}, {}, "5/22 ? 0a 02", "0a 02 01 0a ff 00 00 00", "-1"},
      {"sticky_errors", {VexaHub}, {1, 0, 31}, "5/0 = 00 1f", "", "0"},
      {"sticky_errors", {VexaHub}, {0, 31}, "5/0 ?", "00 15 11 22", std::to_string(0x220011)},
      {"sticky_errors", {VexaBar}, {0, 3, 2}, "5/0 ? 03 02", "03", "-1"},
      {"gpio_status", InFactory(Qorb9), {}, "7/180/7 ?", "02", "'GPIO status: undefined'"},
      {"gpio_calib_button", InFactory(VexaHub), {}, "7/5 ? route 12 09 00 00", "00", "'status: not active'"},
      {"gpio_factory_reset", InFactory(VexaHub), {1}, "7/4 = 01", "", "'Gpio Factory Reset status:: active'"},
      {"usb_connection_status", {VexaHub}, {}, "5/21 ?", "01", "'USB status: connected'"},
      {"usb_connection_status", {VexaHub}, {}, "5/21 ?", "02", "'Invalid USB status.'"},
      {"power_state", {VexaHub}, {64}, "", "", OutOfRange("1<=64<=63")},
      {"power_state", {VexaHub}, {}, "5/25 ? route 92 09 00 00 00", "05", "'Invalid PowerState.'"},
      {"power_state",
       {VexaHub},
       {10},
       "5/25 ? 0a route 92 09 00 00 00",
       "0a 1f  02 01 0d 01 80 bb e8 03  02 01 02",
       "'PowerState info: \nPort mask: a\nPOG Active: 1f\n  Port 1:\n    DevId: 2\n    ImgId: 1\n"
       "    PowerState: Unknown state: 13\n    DiscValid: 1\n    PortVoltsMV: 48000\n    PortPowerMW: 1000\n'"},
  });
  // As with the USB status below, a leading 0 means a push event.
  EXPECT_TRUE(Decoded("power_state", {VexaHub}, "00 00")->pushEvent);
  EXPECT_TRUE(Decoded("usb_connection_status", {VexaHub}, "00")->pushEvent);
  EXPECT_EQ(Decoded("usb_connection_status", {VexaHub}, "")->status, "ErrorTransport");
}

TEST(Health, TheDeviceStatusIsExactlySixteenBytes) {
  const std::string fifteen = "01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f";
  // At firmware 1.0.0 the socket transport makes the difference: the same hub without it does not
  // support the command.
  const DeviceKind oldSimulatedHub{VexaHub, {1, 0, 0}, {}, network::transport::ChannelType::Socket};
  ExpectCases({
      {"device_status", oldSimulatedHub, {}, "128/0 ?", fifteen, "record 5"},
      {"device_status", {VexaHub, {1, 0, 0}}, {}, "", "", Unsupported()},
  });
  EXPECT_EQ(Decoded("device_status", {Qorb9}, fifteen + " 10")->GetRecord<DeviceStatusValue>().bytes.back(), 16);

  const auto tooLong = Decoded("device_status", {Qorb9}, fifteen + " 10 11");
  EXPECT_EQ(tooLong->text, "failed to get string");
  // A reply one byte too long leaves the record zeroed, not filled with its first sixteen bytes.
  EXPECT_TRUE(utilities::AllZero(tooLong->GetRecord<DeviceStatusValue>().bytes));
}

}  // namespace
}  // namespace zelmar::test
