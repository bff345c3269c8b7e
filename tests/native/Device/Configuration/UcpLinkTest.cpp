/*
 * Runs the link commands on a scripted device and checks the request that goes out together with
 * the response made from the reply. A table row gives the command, the device kind, the arguments,
 * the expected request, the reply and the expected response. In a request, = marks a set and ? a
 * get. Responses that hold a record show only its number there, so the record contents are
 * compared separately after the table.
 */
#include <gtest/gtest.h>

#include "Device/Configuration/DeviceRecords.h"
#include "native/Device/Configuration/ScriptedDevice.h"

namespace zelmar::test {
namespace {

using enum device::ProductType;
using namespace device::configuration;

TEST(UcpLink, EncodesAndDecodes) {
  // Fifteen characters, A to O. ucp_discover needs sixteen after its two leading bytes, so the row
  // that appends 50 (P) decodes and the rows without it fail.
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
  // The ports are little-endian (88 13 is 0x1388, or 5000), but the address is read most
  // significant byte first, the reverse of the order in which a set sends it.
  EXPECT_EQ(Decoded("udp_info", {VexaHub}, "88 13 70 17 c0 a8 00 0a")->GetRecord<UdpInfoResult>(),
            (UdpInfoResult{5000, 6000, 0xC0A8000A}));
  // The third field comes out eight times as large as its bytes: 00 10 is 0x1000, or 4096, and
  // gives 32768.
  EXPECT_EQ(Decoded("block_transfer_info", {VexaHub}, "01 02 00 10 00 00 01 00")->GetRecord<BlockTransferInfoResult>(),
            (BlockTransferInfoResult{1, 2, 32768, 65536}));
}

}  // namespace
}  // namespace zelmar::test
