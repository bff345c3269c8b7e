/*
 * Checks what the hub and bars report about attached devices, power over Ethernet and link
 * supervision. Most hub requests here carry a routing header, which the rows spell out because it
 * varies with the command and the transport. Replies become multi-line texts, so a row pins down
 * both the byte positions and the wording.
 */
#include <gtest/gtest.h>

#include "native/Device/Configuration/ScriptedDevice.h"

namespace zelmar::test {
namespace {

using enum device::ProductType;

// An empty answer becomes fifteen zeros, and the spaces and the zero byte in a name are dropped.
// The serial number shows fifteen characters, so the sixteenth byte, 50, is left out. With chip1
// set, discovery needs no route.
TEST(Topology, WhatIsOnThePorts) {
  const std::string serial = " 41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f";
  const DeviceKind secondChip{.product = VexaHub, .chip1 = true};
  ExpectCases({
      {"VEXA_MicPod_1", {VexaHub}, {}, "9/6 ?", "", "'000000000000000'"},
      {"VEXA_AudioBar_0", {VexaHub}, {}, "9/1 ?", "41 20 42 20 00", "'AB'"},
      {"port_discover_5",
       {VexaHub},
       {},
       "0/8 ? route 92 09 00 10 01 20 00",
       "03 01" + serial + " 50",
       "'VEXA_MicPod-Application: ABCDEFGHIJKLMNO'"},
      {"port_discover_0", secondChip, {}, "0/8 ?", "04 05" + serial, "'VEXA_Unknown-Unknown: ABCDEFGHIJKLMNO'"},
      {"port_discover_0", secondChip, {}, "0/8 ?", "02" + serial, "'invalid payload size'"},
  });
}

// poe_status_4 asks with the port number, 04, but the voltage and current commands ask with a bit:
// port 4 is 1 << 4 = 10 and port 0 is 01. The voltage 80 bb is 0xbb80 = 48000. In the status
// reply, 52 shows as classification 5, its upper half. poe0_status joins single bytes as whole and
// fraction, 04 05 giving 4.5; poe1_status does so with big-endian pairs, where 01 00 is 256.
TEST(Topology, PowerOverEthernet) {
  const DeviceKind udpHub{.product = VexaHub, .transport = network::transport::ChannelType::UdpSocket};
  // Differs from udpHub in the build alone, so the refusal of poe_voltage_4 is due to the factory
  // build.
  DeviceKind udpHubInFactory = udpHub;
  udpHubInFactory.build = device::firmware::BuildType::Manufacturing;
  ExpectCases({
      {"poe_status_4",
       {VexaHub},
       {},
       "5/12 ? 04 route 12 09 00 00",
       "04 01 00 01 03 52 01 01 01 00",
       "'PoE Port Status:\nPort index: 4\n  Is Fault: Y\n  Detect Discovery: 0\n  Detect Good Status: Y\n"
       "  Classify Discovery: 3\n  A/P Classification: 5\n  Class Good Status: Y\n  Power Enabled Status: Y\n"
       "  Power Good Status: Y\n  Power Valid Flag: N\n'"},
      {"poe_voltage_4",
       udpHub,
       {},
       "5/13 ? 10 route 14 13 00 00",
       "10 80 bb",
       "'PoE Port Status:\nPort index: 10\n  PoE Port Voltage(mV): 48000\n'"},
      {"poe_voltage_4", udpHubInFactory, {}, "", "", Unsupported()},
      {"poe_current_0", {VexaHub}, {}, "5/14 ? 01 route 12 09 00 00", "", "'Invalid PoE Port status.'"},
      {"poe_global_status",
       InFactory(VexaHub),
       {},
       "5/11 ? route 12 09 00 00",
       "1f 01 00 02 00 00 01",
       "'Fault mask: 0x1f, PoE Temperature: 1, PoE Main Voltage(mV): 2, PoE Total Power(mW): 256'"},
      {"poe0_status", InFactory(Qorb9), {}, "7/176/7 ?", "01 02 03 04 05 06 07 08 09", "'1, 2, 3, 4.5mA, 6.7V, 8.9W'"},
      {"poe1_status",
       InFactory(Qorb9),
       {},
       "7/177/7 ?",
       "01 02 03 01 00 00 05 00 06 00 07 00 08 00 09 ff",
       "'1, 2, 3, 256.5mA, 6.7V, 8.9, '"},
      {"poe1_status", InFactory(Qorb9), {}, "7/177/7 ?", "01 02", "'failed to get string'"},
      {"poe_runctrl", InFactory(VexaHub), {1}, "7/8 = 01 route 12 09 00 00", "", "'PoE Run Control: active'"},
      {"poe_port_run_ctl", {VexaHub}, {63, 1}, "1/22 = 3f 01 route 92 09 00 00 00", "", "'Port mask: 3f\n'"},
      {"poe_port_run_ctl", {VexaHub}, {257, 1}, "", "", OutOfRange("1<=257<=63")},
      {"poe_port_run_ctl",
       {VexaHub},
       {3},
       "",
       "",
       Refused("this command requires the port mask argument and the enable/disable mask argument. ")},
  });
  // A complete answer is marked as a push event even though a get asked for it. With one byte
  // missing, the response fails.
  EXPECT_TRUE(Decoded("poe_current_1", {VexaHub}, "02 01 00")->pushEvent);
  EXPECT_EQ(Decoded("poe_current_1", {VexaHub}, "02 01")->status, "ErrorTransport");
}

// bar_ctl_ping sends three single bytes and drops a fourth argument. bar_cfg_ping sends three
// 32-bit numbers, low byte first, and one byte: -1 becomes ff ff ff ff and 256 becomes 00 01 00
// 00. Too few arguments are refused without a request.
TEST(Topology, LinkSupervision) {
  ExpectCases({
      {"bar_ctl_ping",
       {VexaHub},
       {1, 0, 2, 9},
       "1/28 = 01 00 02 route 92 09 00 00 00",
       "",
       "'AllowRun: 1\nAllowPowerGate: 0\nResetPowerStateOnInit: 2\n'"},
      {"bar_ctl_ping",
       {VexaHub},
       {1, 0},
       "",
       "",
       Refused("this function requires 3 arguments: AllowRun, AllowPowerGate and ResetPowerStateOnInit.")},
      {"bar_cfg_ping",
       {VexaHub},
       {-1, 256, 3, 4},
       "2/8 = ff ff ff ff 00 01 00 00 03 00 00 00 04 route 92 09 00 00 00",
       "",
       "'IntervalMs: -1\nTimeoutMs: 256\nPwrOnGateTimeMs: 3\nMaxRetryCount: 4\n'"},
      {"bar_cfg_ping",
       {VexaHub},
       {1, 2, 3},
       "",
       "",
       Refused("this function requires 4 arguments: IntervalMs, TimeoutMs, PwrOnGateTimeMs, MaxRetryCount.")},
  });
}

}  // namespace
}  // namespace zelmar::test
