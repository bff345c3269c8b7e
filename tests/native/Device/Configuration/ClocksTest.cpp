/*
 * Checks how clock values become request bytes and how replies become readable times, including
 * replies of the wrong length and values out of range.
 */
#include <gtest/gtest.h>

#include "native/Device/Configuration/ScriptedDevice.h"

namespace zelmar::test {
namespace {

using enum device::ProductType;

TEST(Clocks, EncodeAndDecode) {
  // The first byte of time picks the format: with 1, hour 0 prints as 12 AM and hour 13 as 01 PM;
  // with 2, 13 stays 13. The year is little-endian, 2024 being e8 07. Seven bytes are required, so
  // six or eight give -1.
  ExpectCases({
      {"time", {Qorb5}, {1, 0, 5, 9}, "6/3/5 = 01 00 05 09", "", "'12:05:09 AM'"},
      {"time", {Qorb5}, {2, 13, 5, 59}, "6/3/5 = 02 0d 05 3b", "", "'13:05:59'"},
      {"time", {Qorb5}, {}, "6/3/5 ?", "01 0c 00 00", "'12:00:00 PM'"},
      {"time", {Qorb5}, {}, "6/3/5 ?", "01 0d 00 00", "'01:00:00 PM'"},
      {"time", {Qorb5}, {}, "6/3/5 ?", "01 0d 00 00 00", "'failed to get time data'"},
      {"time", {Qorb5}, {3, 24, 0, 0}, "", "", FailedCheck("1<=3<=2")},
      {"time", {Qorb5}, {1, 23, 59, -1}, "", "", FailedCheck("0<=-1<=59")},
      {"time",
       {Qorb5},
       {1, 2, 3},
       "",
       "",
       Refused("this function requires a vector of 4 (four) integers as its argument. ")},
      {"real_time_clock", {VexaHub}, {2024, 3, 7, 9, 5, 0}, "0/5 = e8 07 03 07 09 05 00", "", "'2024-03-07 09:05:00'"},
      {"real_time_clock", {VexaHub}, {}, "0/5 ?", "e8 07 03 07 09 05", "-1"},
      {"real_time_clock", {VexaHub}, {}, "0/5 ?", "e8 07 03 07 09 05 00 00", "-1"},
  });
}

}  // namespace
}  // namespace zelmar::test
