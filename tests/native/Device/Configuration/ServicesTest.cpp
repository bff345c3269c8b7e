/*
 * Checks the commands for link discovery, UDP settings, publishing, clocks and data storage.
 * Tables cover the encoding and the text of the outcome; two records are also decoded field by
 * field, because a table shows no more of a record than its type number. Many malformed replies
 * still count as a success here and are reported as an explanatory text or -1.
 */
#include <gtest/gtest.h>

#include "Device/Configuration/DeviceRecords.h"
#include "Utilities/BoundedTypes/value.h"
#include "native/Device/Configuration/ScriptedDevice.h"

namespace zelmar::test {
namespace {

using enum device::ProductType;
using namespace device::configuration;

// udp_info sends its ports low byte first: 5000 is 0x1388, or 88 13. Six arguments give the
// address as four parts and three give it as one integer; either way its lowest byte goes first.
// With four arguments only the ports are sent, and a single one makes the request a get. For
// publish_token, the fourth argument is dropped.
TEST(Services, TheUcpLink) {
  const std::string serial = " 41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f";
  ExpectCases({
      {"ucp_discover",
       {VexaPod},
       {},
       "0/8 ?",
       "03 02" + serial + " 50",
       "'VEXA_MicPod-Manufacturing: ABCDEFGHIJKLMNOP'"},
      {"ucp_discover", {VexaPod}, {}, "0/8 ?", "00 01" + serial, "'failed to get string'"},
      {"ucp_discover", {VexaPod}, {}, "0/8 ?", "01 03" + serial, "'failed to get string'"},
      {"ucp_ping", {VexaBar}, {}, "0/0 =", "", "-1"},
      {"udp_info", {VexaHub}, {5000, 6000, 192, 168, 0, 10}, "2/7 = 88 13 70 17 0a 00 a8 c0", "", "record 23"},
      {"udp_info", {VexaHub}, {1, 2, 0x0A0B0C0D}, "2/7 = 01 00 02 00 0d 0c 0b 0a", "", "record 23"},
      {"udp_info", {VexaHub}, {1, 2, 3, 4}, "2/7 = 01 00 02 00", "", "'Invalid payload data size returned.'"},
      {"udp_info", {VexaHub}, {5000}, "2/7 ? 88 13", "", "'Invalid payload data size returned.'"},
      {"publish_opcode", {VexaBar}, {}, "2/3 =", "", "'failed to get publish opcode'"},
      {"publish_opcode", {VexaHub}, {4660, 2}, "2/3 = 34 12 02", "", "'Token: 0x1234 State: 2\n'"},
      {"publish_opcode", {VexaHub}, {4660}, "2/3 ? 34 12", "34 12", "'failed to get publish opcode'"},
      {"publish_token", {VexaHub}, {5, 21, 1, 9}, "2/1 = 05 15 01", "", "'Token CID: 5, FID: 21 State: 1\n'"},
      {"subscribe_token", {VexaHub}, {5, 21}, "2/2 ? 05 15", "05 15", "'failed to get publish token'"},
      {"subscribe_token",
       {VexaHub},
       {5},
       "",
       "",
       Refused("this function requires 2 arguments (CID, FID) for get plus the \"set/clear\" argument for set.")},
      {"block_transfer_info", {VexaBar}, {}, "4/0 ?", "01 02 00 10 00 00 01", "'failed to get block transfer info'"},
  });
  // In a reply the ports are little-endian, but the address is read with its highest byte first:
  // c0 a8 00 0a gives 0xC0A8000A.
  EXPECT_EQ(Decoded("udp_info", {VexaHub}, "88 13 70 17 c0 a8 00 0a")->GetRecord<UdpInfoResult>(),
            (UdpInfoResult{5000, 6000, 0xC0A8000A}));
  // 00 10 is 4096 and comes out as 32768, eight times as much; the last four bytes are 65536. With
  // seven bytes, as in the table above, decoding fails.
  EXPECT_EQ(Decoded("block_transfer_info", {VexaHub}, "01 02 00 10 00 00 01 00")->GetRecord<BlockTransferInfoResult>(),
            (BlockTransferInfoResult{1, 2, 32768, 65536}));
}

// The first value selects the clock, 1 for 12 hours and 2 for 24. On the 12-hour clock, hour 0
// reads 12 AM, 12 reads 12 PM and 13 reads 01 PM. With 3 and 24 both out of range, the error names
// the first. A real_time_clock reply must have exactly seven bytes, two of them for the year: 2024
// is e8 07.
TEST(Services, Clocks) {
  const std::string context = std::string(" - ") + utilities::BoundedValueAssertion;
  ExpectCases({
      {"time", {Qorb5}, {1, 0, 5, 9}, "6/3/5 = 01 00 05 09", "", "'12:05:09 AM'"},
      {"time", {Qorb5}, {2, 13, 5, 59}, "6/3/5 = 02 0d 05 3b", "", "'13:05:59'"},
      {"time", {Qorb5}, {}, "6/3/5 ?", "01 0c 00 00", "'12:00:00 PM'"},
      {"time", {Qorb5}, {}, "6/3/5 ?", "01 0d 00 00", "'01:00:00 PM'"},
      {"time", {Qorb5}, {}, "6/3/5 ?", "01 0d 00 00 00", "'failed to get time data'"},
      {"time", {Qorb5}, {3, 24, 0, 0}, "", "", OutOfRange("1<=3<=2") + context},
      {"time", {Qorb5}, {1, 23, 59, -1}, "", "", OutOfRange("0<=-1<=59") + context},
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

// A block is 50 bytes. With 49 nothing is sent, and a shorter answer is reported as text without
// its bytes.
TEST(Services, StorageBlocksAreWholeOrNothing) {
  std::string request = "8/68/8 =";
  // The expected text keeps a space after the last byte too.
  std::string text;
  for (int i = 0; i < 50; ++i) {
    request += " ab";
    text += "AB ";
  }
  ExpectCases({
      {"rpi_data_storage_2", {Qorb9}, std::vector(50, 0xAB), request, "", "'" + text + "'"},
      {"rpi_data_storage_1", {Qorb9}, {}, "8/67/8 ?", "01 02", "'Invalid answer: only 2bytes received out of 50.'"},
      {"rpi_data_storage_1",
       {Qorb9},
       std::vector(49, 0),
       "",
       "",
       Refused("this function requires a vector of 50 integers as its argument. Received only 49")},
  });
}

}  // namespace
}  // namespace zelmar::test
