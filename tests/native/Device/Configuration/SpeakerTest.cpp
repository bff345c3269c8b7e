/*
 * Checks how volume, mute and amplifier commands are encoded for each product, and how their
 * replies are read.
 */
#include <gtest/gtest.h>

#include "native/Device/Configuration/ScriptedDevice.h"

namespace zelmar::test {
namespace {

using enum device::ProductType;

// On the hub, -20 travels as 04 and a 16-bit ec ff, and a reply that begins with another number
// than 04 is rejected. Up, down and mute share function 1/0 and differ in the code they send; the
// 9 given to speaker_volume_up does not alter it. The simulated hub instead sends the mute
// argument itself.
TEST(Speaker, EncodesAndDecodes) {
  const DeviceKind simulatedHub{VexaHub, {0, 1, 0}, {}, network::transport::ChannelType::File};
  const DeviceKind factoryPod{.product = VexaPod, .build = device::firmware::BuildType::Manufacturing};
  ExpectCases({
      {"speaker_volume", {Qorb7}, {}, "1/32/2 ?", "0c", "12"},
      {"speaker_volume", {VexaHub}, {-20}, "1/16 = 04 ec ff", "", "-20 -20 dB"},
      {"speaker_volume", {VexaHub}, {}, "1/16 ? 04", "05 ec ff", "'Invalid DeviceId.'"},
      {"speaker_volume", {VexaHub}, {}, "1/16 ? 04", "04 ec", "'Invalid payload data size returned.'"},
      {"speaker_volume", {VexaHub}, {1}, "", "", OutOfRange("-100<=1<=0")},
      {"speaker_volume_down", {VexaHub}, {1}, "1/0 = 02", "", "2"},
      {"speaker_volume_up", {VexaHub}, {9}, "1/0 = 01", "", "1"},
      {"speaker_mute", {VexaHub}, {0}, "1/0 = 04", "", "4"},
      {"speaker_mute", simulatedHub, {1}, "1/0 = 01", "", "1 muted"},
      {"amp_voltage", factoryPod, {}, "7/23 ?", "31 32", "'12'"},
      {"amp_voltage", factoryPod, {}, "7/23 ?", "", "'failed to get string'"},
  });
}

}  // namespace
}  // namespace zelmar::test
