#include <gtest/gtest.h>

#include "Device/Configuration/Properties.h"
#include "native/Device/Configuration/ScriptedDevice.h"

namespace zelmar::test {
namespace {

using enum device::ProductType;
using device::firmware::BuildType;

TEST(Catalogue, NoPropertyIsLeftOutOfTheRegistry) {
  device::command::CommandRegistry registry;
  device::configuration::RegisterCommands(registry);
  EXPECT_EQ(registry.GetNames().size(), 349U);
}

TEST(Catalogue, FollowsProductBuildAndFirmware) {
  struct Case {
    std::string name;
    DeviceKind listedOn;
    DeviceKind missingOn;
  };
  const std::vector<Case> cases{
      {"microphone_gain", {Qorb5, {1, 5, 113256}}, {Qorb5, {1, 5, 113255}}},
      {"microphone_gain", {Qorb9, {1, 99, 0}}, {Qorb9, {2, 0, 0}}},
      {"microphone_gain", {Qorb9, {101, 3, 0}, BuildType::Development}, {Qorb9, {101, 2, 9}, BuildType::Development}},
      {"microphone_gain", {VexaHub}, InFactory(VexaHub)},
      {"microphone_array_mute", {Qorb7, {3, 9, 0}}, {Qorb5}},
      {"microphone_eq", {Qorb9, {2, 0, 0}}, {VexaHub}},
      {"presentation_mode", {Qorb5, {2, 7, 0}}, {Qorb9}},
      {"mic_enable", InFactory(VexaPod), {VexaPod}},
      {"bar_led_colour_test", InFactory(VexaBar), InFactory(VexaHub)},
      {"backlight_level", {Unknown, {}, BuildType::Unknown}, {Unknown}},
      {"vl_pos_override", {VexaHub, {1, 20, 0}}, {VexaHub, {1, 19, 999999}}},
      {"pod_1_info", {VexaHub, {1, 3, 368835}}, {VexaHub, {1, 3, 368834}}},
      {"location_information",
       {.product = VexaHub, .apiCompatVersion = 0x10003},
       {.product = VexaHub, .apiCompatVersion = 0x10002}},
  };
  for (const auto& [name, listedOn, missingOn] : cases) {
    EXPECT_TRUE(ScriptedDevice(listedOn).agent.LoadCommands().HasCommand(name)) << name;
    EXPECT_FALSE(ScriptedDevice(missingOn).agent.LoadCommands().HasCommand(name)) << name;
  }
}

}  // namespace
}  // namespace zelmar::test
