/*
 * Checks how changes in a device's status bytes become events. The tests put statuses into a fake
 * bar or a simulated file, the device takes them in, and DeviceLog gathers what it announces. The
 * first status is the starting point, and later ones are told by what differs from the one before.
 * The last two tests use another product, whose bars are found by asking for them.
 */
#include <atomic>
#include <map>

#include <gmock/gmock.h>

#include "Device/StatusChanges.h"
#include "Utilities/Format.h"
#include "native/Device/DeviceLog.h"
#include "native/Device/UsbBench.h"
#include "support/SimulatedProduct.h"

namespace zelmar::test {
namespace {

using device::DeviceStatus;
using utilities::Bytes;

// Byte 0 means nothing, and keeps the status from being all zero.
Bytes StatusWith(const std::map<std::size_t, std::uint8_t>& values) {
  Bytes status(DeviceStatus::Size);
  status[0] = 1;
  for (const auto& [index, value] : values) {
    status[index] = value;
  }
  return status;
}

Lines NamesOfChange(const Bytes& before, const Bytes& after) {
  Lines names;
  for (const auto& change : ListStatusChanges(*DeviceStatus::From(before), *DeviceStatus::From(after))) {
    names.emplace_back(change.eventName);
  }
  return names;
}

TEST(StatusChanges, ComeInTheOrderOfTheirBitsAndErrorsEndInSilence) {
  const Bytes none(16, 0x00);
  const Bytes all(16, 0xFF);
  EXPECT_EQ(NamesOfChange(none, all).size(), 30U);
  // Going back gives seven names fewer, because an error is told when it appears and not when it
  // goes.
  EXPECT_EQ(NamesOfChange(all, none).size(), 23U);
  // In byte 10 the change from 0x21 to 0x03 leaves bit 0 alone, sets bit 1 and clears bit 5, which
  // gives Bar1Connected and Bar5Disconnected.
  EXPECT_EQ(
      NamesOfChange(StatusWith({{10, 0x21}, {11, 0x04}, {15, 0x01}}),
                    StatusWith({{8, 0x0C}, {9, 0xFF}, {10, 0x03}, {12, 0xC0}, {14, 0xFF}, {15, 0x20}})),
      (Lines{"ShutdownInProgress", "Bar1Connected", "Bar5Disconnected", "SPIControllerResetCleared",
             "LocationCalibrationInProgress", "FastTrainInProgress", "GeneralErrorLogged", "TemperatureWarningChip1"}));
}

class StatusMonitorTest : public testing::Test {
 protected:
  // Returns once the device has taken in this status as its first.
  Device& StartWith(const Bytes& status) {
    Report(status);
    bench_.bar->OnRequest(128, 0, [this](const WireRequest& request) {
      ++polls_;
      return ValueReply(request, *bench_.bar->GetValue(128, 0));
    });
    Device& device = bench_.Start();
    log_.emplace(device, bench_.manager.get());
    const int before = polls_;
    // The count goes up before the reply is sent, so one more poll does not prove that the status
    // was taken in, and a second one is waited for.
    EXPECT_TRUE(Eventually([&] { return polls_ > before + 1; }));
    return device;
  }

  void Report(const Bytes& status) const { bench_.bar->SetValue(128, 0, status); }

  // Declared before the bench, whose handler counts here until the manager has ended.
  std::atomic<int> polls_ = 0;
  UsbBench bench_{{.productId = 3}};
  std::optional<DeviceLog> log_;
};

TEST_F(StatusMonitorTest, AResetThatTheStatusReportsIsSurvived) {
  Device& device = StartWith(StatusWith({{12, 0x01}}));
  EXPECT_EQ(log_->Next(0), Lines{});

  Report(StatusWith({{8, 0x11}}));
  // In byte 8, 0x01 gives UpdateInProgress and 0x10 gives SoftResetInProgress. ZoningDisabled
  // comes from byte 12, which falls from 0x01 to 0.
  EXPECT_EQ(log_->Next(4), (Lines{"UpdateInProgress", "resetting", "SoftResetInProgress", "ZoningDisabled"}));
  EXPECT_TRUE(device.IsResetting());

  bench_.Vanish();
  // Changed while the bar is away, so that the end of the update and of the reset is first seen
  // after it has come back.
  Report(StatusWith({}));
  bench_.PlugIn();
  EXPECT_EQ(log_->Next(3), (Lines{"reconnected", "UpdateFinished", "SoftResetFinished"}));
}

TEST_F(StatusMonitorTest, TheSettingsAreCleanedUpBeforeTheEndOfAFactoryResetIsTold) {
  Device& device = StartWith(StatusWith({{8, 0x80}}));
  EXPECT_TRUE(device.IsStatusResetInProgress());
  Report(StatusWith({}));
  EXPECT_EQ(log_->Next(1), Lines{"FactoryResetFinished"});
  // Read without a wait: the 37 zero bytes must be there by the time the event arrives.
  EXPECT_EQ(bench_.bar->GetValue(8, 23), Bytes(37));
}

TEST_F(StatusMonitorTest, ABarThatConnectsIsListedAfterAWhile) {
  Device& device = StartWith(StatusWith({{10, 0x01}}));
  // Set before the bar is reported, since the device may ask for it as soon as it sees the bit.
  bench_.bar->SetValue(3, 2, {1, 2, 3, 4, 5, 6});
  Report(StatusWith({{10, 0x03}}));
  EXPECT_THAT(log_->Next(2), testing::UnorderedElementsAre("Bar1Connected", "connected 010203040506"));
  EXPECT_EQ(device.GetDeviceType(), "qorb9");
  EXPECT_EQ(device.GetHardwareComponents().back().portNumber, 2);
}

TEST(StatusMonitor, ADeviceInAFileComesOutOfItsSoftReset) {
  const auto patchFor = [](const Bytes& status) {
    return R"({"state": {"deviceStatus": "0x)" + utilities::ToHex(status, ",0x") + R"("}})";
  };
  const SimulatedProduct bar({.type = device::ProductType::Qorb9, .patch = patchFor(StatusWith({{11, 0x01}}))});
  ASSERT_TRUE(Eventually([&] { return bar->IsUsbConnected(); }));
  DeviceLog log(*bar);

  bar.Patch(patchFor(StatusWith({{8, 0x10}, {11, 0x01}})));
  EXPECT_EQ(log.Next(2), (Lines{"resetting", "SoftResetInProgress"}));
  bar.Patch(patchFor(StatusWith({})));
  EXPECT_EQ(log.Next(3), (Lines{"SoftResetFinished", "reconnected", "USBDisconnected"}));
  EXPECT_FALSE(bar->IsResetting());
}

TEST(StatusMonitor, AQorb7IsAskedForItsBars) {
  constexpr std::uint8_t SecondBar = 17;
  std::atomic<bool> hasSecondBar = true;
  UsbBench bench({.productId = 1});
  bench.bar->OnRequest(3, 1, [&](const WireRequest& request) {
    // Six zero bytes are the answer when the second bar is gone.
    const Bytes second = hasSecondBar ? Bytes{1, 2, 3, 4, 5, 6} : Bytes(6);
    return ValueReply(request, request.destination == SecondBar ? second : Bytes(6, 0xAA));
  });
  DeviceLog log(bench.Start());
  hasSecondBar = false;
  EXPECT_EQ(log.Next(1), Lines{"disconnected 010203040506"});
}

TEST(StatusMonitor, AQorb7ThatIsUnpluggedWhileItIsAskedKeepsItsBars) {
  std::atomic<bool> leavesWhenAsked = false;
  UsbBench bench({.productId = 1});
  Device& device = bench.Start();
  DeviceLog log(device);
  bench.bar->OnRequest(3, 1, [&](const WireRequest& request) {
    // The exchange lets one request alone unplug the bar, and later ones are simply answered.
    if (leavesWhenAsked.exchange(false)) {
      bench.Vanish();
    }
    return ValueReply(request, Bytes(6, request.destination));
  });
  leavesWhenAsked = true;
  EXPECT_EQ(log.Next(1), Lines{"disconnected"});
  // Still a pair: the unplugging in the middle of the questions was not taken for the loss of a
  // bar.
  EXPECT_EQ(device.GetDeviceType(), "dual-qorb");
}

}  // namespace
}  // namespace zelmar::test
