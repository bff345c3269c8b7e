/*
 * Pins which configuration properties exist and which of them a device is offered. The first test
 * counts registered names; the others load the command list of a scripted device and look at its
 * size or at single names. The list depends on product, firmware version, build type and, for some
 * properties, the API version. Adding a property or moving its version limit therefore means
 * updating the numbers here.
 */
#include <gtest/gtest.h>

#include "Device/BuiltInCommands.h"
#include "Device/Configuration/Properties.h"
#include "native/Device/Configuration/ScriptedDevice.h"

namespace zelmar::test {
namespace {

using enum device::ProductType;
using device::firmware::BuildType;

TEST(Catalogue, NoPropertyIsLeftOutOfTheRegistry) {
  // Starting from an empty registry makes the first count cover just what RegisterCommands adds.
  device::command::CommandRegistry registry;
  device::configuration::RegisterCommands(registry);
  EXPECT_EQ(registry.GetNames().size(), 349U);

  // With the 43 of the cameras, the 15 for files and the 2 for audio streams. None may hide another.
  EXPECT_EQ(device::BuiltInCommands().GetNames().size(), 409U);
}

// Which names these are is pinned by docs/properties.md, which another test compares with the registry.
TEST(Catalogue, GrowsWithTheFirmwareOfEachProductAndBuild) {
  using Sizes = std::vector<std::size_t>;
  const auto sizes = [](device::ProductType product, BuildType build) {
    Sizes found;
    // The order of these versions is the order of the four numbers in each list below.
    for (const device::firmware::Version version : {device::firmware::Version{}, {1, 5, 0}, {2, 0, 0}, {9, 0, 0}}) {
      found.push_back(ScriptedDevice({product, version, build}).agent.LoadCommands().commands.size());
    }
    return found;
  };
  struct Case {
    device::ProductType product;
    Sizes release;
    Sizes development;
    Sizes manufacturing;
  };
  // VexaHub at 1.5.0 is the one place where release and development differ, 41 against 42.
  // Manufacturing builds have lists of their own, which can be longer or shorter: Qorb5 has 16
  // there at each version.
  const std::vector<Case> cases{
      {Qorb5, {3, 39, 40, 42}, {3, 39, 40, 42}, {16, 16, 16, 16}},
      {Qorb7, {2, 3, 23, 42}, {2, 3, 23, 42}, {2, 3, 3, 4}},
      {Qorb9, {9, 48, 57, 58}, {9, 48, 57, 58}, {41, 45, 45, 45}},
      {Visk8, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}},
      {VexaHub, {3, 41, 91, 91}, {3, 42, 91, 91}, {30, 35, 35, 39}},
      {VexaBar, {4, 6, 7, 7}, {4, 6, 7, 7}, {19, 23, 23, 23}},
      {VexaPod, {4, 6, 7, 7}, {4, 6, 7, 7}, {19, 23, 23, 23}},
  };
  for (const auto& [product, release, development, manufacturing] : cases) {
    SCOPED_TRACE(static_cast<int>(product));
    EXPECT_EQ(sizes(product, BuildType::Release), release);
    EXPECT_EQ(sizes(product, BuildType::Development), development);
    EXPECT_EQ(sizes(product, BuildType::Manufacturing), manufacturing);
  }
}

TEST(Catalogue, FollowsProductBuildAndFirmware) {
  struct Case {
    std::string name;
    DeviceKind listedOn;
    DeviceKind missingOn;
  };
  // Many pairs sit right at a limit: microphone_gain is on Qorb5 from 1.5.113256 and missing one
  // step below. A property can also end, as on Qorb9, where it is listed at 1.99.0 and gone at
  // 2.0.0. Version 1.19.999999 counts as older than 1.20.0 because the earlier numbers weigh more.
  const std::vector<Case> cases{
      {"microphone_gain", {Qorb5, {1, 5, 113256}}, {Qorb5, {1, 5, 113255}}},
      {"microphone_gain", {Qorb9, {1, 99, 0}}, {Qorb9, {2, 0, 0}}},
      {"microphone_gain", {Qorb9, {101, 3, 0}, BuildType::Development}, {Qorb9, {101, 2, 9}, BuildType::Development}},
      {"microphone_gain", {VexaHub}, InFactory(VexaHub)},
      {"microphone_array_mute", {Qorb7, {3, 9, 0}}, {Qorb5}},
      {"microphone_eq", {Qorb9, {2, 0, 0}}, {VexaHub}},
      {"presentation_mode", {Qorb5, {2, 7, 0}}, {Qorb9}},
      {"box_address", InFactory(Qorb7), {Qorb7, {0, 9, 0}, BuildType::Manufacturing}},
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
