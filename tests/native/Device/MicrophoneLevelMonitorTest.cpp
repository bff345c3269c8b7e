#include <cstdint>

#include <gtest/gtest.h>

#include "native/Device/UsbBench.h"
#include "support/EventRecorder.h"

namespace zelmar::test {
namespace {

TEST(MicrophoneLevelMonitor, StartsOnlyWhereTheLevelCanBeReadAndOutlastsARestart) {
  UsbBench bench({.productId = 3});
  Device& device = bench.Start();
  EventRecorder<device::configuration::StatusEvent> events(device.Events().status);
  const auto hears = [&](std::uint32_t level) {
    return events.WaitFor([&](const auto& event) { return event.name == "VamMicRMS" && event.value == level; });
  };
  EXPECT_FALSE(device.StartVamMicRmsMonitor());

  bench.bar->SetValue(2, 30, {40});
  ASSERT_TRUE(device.StartVamMicRmsMonitor());
  EXPECT_TRUE(hears(40));

  bench.Vanish();
  bench.bar->SetValue(2, 30, {41});
  bench.PlugIn();
  EXPECT_TRUE(hears(41));

  device.StopVamMicRmsMonitor();
  bench.bar->SetValue(2, 30, {42});
  events.Take();
  EXPECT_EQ(Get(device, "voice_amp_rms_level")->integer, 42);
  EXPECT_EQ(events.Count(), 0U);
}

}  // namespace
}  // namespace zelmar::test
