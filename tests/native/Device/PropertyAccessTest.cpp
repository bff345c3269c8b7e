#include <algorithm>
#include <chrono>
#include <thread>

#include <gmock/gmock.h>

#include "Utilities/ByteWriter.h"
#include "native/Device/DeviceLog.h"
#include "native/Device/UsbBench.h"
#include "support/Services/OutputCapture.h"
#include "support/Services/ShortenedClock.h"
#include "support/SimulatedProduct.h"

namespace zelmar::test {
namespace {

using namespace std::chrono_literals;
using device::ProductType;
using device::command::ResponsePtr;
using utilities::Bytes;

ResponsePtr SetByName(Device& device, const std::string& name, const std::string& text) {
  return Await([&](const auto& done) { device.SetPropertyByValueName(name, text, done); });
}

Bytes RoomRecord(std::initializer_list<std::int32_t> numbers, std::uint8_t orientation) {
  utilities::ByteWriter out;
  for (const std::int32_t number : numbers) {
    out.I32Be(number);
  }
  return out.U8(orientation).Take();
}

TEST(PropertyAccess, TranslatesValueTextsAndRefusesWhatItCannot) {
  const SimulatedProduct bar({.type = ProductType::Qorb9});
  EXPECT_TRUE(SetByName(*bar, "microphone_mute", "true")->Ok());
  EXPECT_EQ(Get(*bar, "microphone_mute")->integer, 1);

  EXPECT_EQ(SetByName(*bar, "no_such_property", "true")->status, "ErrorUnknownArgument");
  EXPECT_EQ(SetByName(*bar, "microphone_mute", "")->status, "ErrorUnknownArgument");
  EXPECT_EQ(SetByName(*bar, "microphone_mute", "True")->message, "BoundedValueException: !(0<=84<=1)");
  EXPECT_EQ(SetByName(*bar, "serial_number", "x")->status, "ErrorUnsupportedCommand");
  EXPECT_EQ(Get(*bar, "audio_stream_frames")->status, "ErrorUnsupportedCommand");
}

TEST(PropertyAccess, WritesAnAddressAndTakesOnANewSerialNumber) {
  UsbBench bench({.productId = 0x8003});
  Device& device = bench.Start();
  EXPECT_EQ(SetByName(device, "new_box_address", "1:2:3:4:5:100000000")->status, "ErrorUnknownArgument");
  EXPECT_TRUE(bench.Writes().empty());
  EXPECT_TRUE(SetByName(device, "new_box_address", "0a:1b:2c:3d:4e:5f")->Ok());
  EXPECT_EQ(bench.bar->GetValue(7, 13), (Bytes{0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}));

  bench.bar->OnRequest(7, 12, [&](const WireRequest& request) {
    bench.bar->SetValue(7, 23, request.payload);
    return ValueReply(request, request.payload);
  });
  EXPECT_TRUE(Await([&](const auto& done) { device.SetPropertyString("new_serial_number", "NEW1", done); })->Ok());
  EXPECT_EQ(device.GetDeviceId(), L"NEW1");
}

TEST(PropertyAccess, EachHalfOfTheRoomRecordIsWrittenWithTheOtherAsItWasRead) {
  UsbBench bench({.productId = 3});
  Device& device = bench.Start();
  const std::vector<int> values{11, 12, 13, 14, 15, 16, 17, 18, 19, 2};

  EXPECT_FALSE(Set(device, "room_dimensions", values)->Ok());
  bench.bar->SetValue(8, 23, Bytes(13));
  EXPECT_EQ(Set(device, "room_dimensions", values)->status, "ErrorInvalidLength");
  bench.bar->SetValue(8, 23, RoomRecord({-1, 2, 3, 4, 5, 6, -7, 8, 9}, 3));
  EXPECT_EQ(Set(device, "room_dimensions", {1, 2, 3, 4, 5})->status, "ErrorUnknownArgument");
  EXPECT_EQ(Set(device, "second_bar_info", {1, 2, 3, 4})->status, "ErrorUnknownArgument");
  EXPECT_TRUE(bench.Writes().empty());

  EXPECT_TRUE(Set(device, "room_dimensions", {21, 22, 23, 24, 25, 26})->Ok());
  EXPECT_EQ(bench.bar->GetValue(8, 23), RoomRecord({21, 22, 23, 24, 25, 26, -7, 8, 9}, 3));
  EXPECT_TRUE(Set(device, "second_bar_info", values)->Ok());
  EXPECT_EQ(Get(device, "second_bar_info")->payload, RoomRecord({21, 22, 23, 24, 25, 26, 17, 18, 19}, 2));
}

// The bar carries out each set, and its reply is lost once or every time: a step or a start is not sent again, and
// fails; a value is sent again, six times in all.
TEST(PropertyAccess, ASetThatWouldActAgainIsSentOnceWhenItsReplyIsLost) {
  struct Case {
    const char* name;
    std::uint8_t function;
    int value;
    bool resent;
  };
  constexpr std::uint8_t Category = 8;
  constexpr int Sends = 6;
  const Case cases[] = {{"speaker_volume_up", 33, 1, false},
                        {"speaker_volume_down", 34, 1, false},
                        {"fast_calibration", 10, 1, false},
                        {"speaker_bass_level", 5, 40, true}};
  UsbBench bench({.productId = 3});
  Device& device = bench.Start();
  for (const Case& each : cases) {
    for (const int lost : {1, Sends}) {
      int carriedOut = 0;
      bench.bar->OnRequest(Category, each.function, [&](const WireRequest& request) -> std::optional<Bytes> {
        return ++carriedOut <= lost ? std::nullopt : std::optional(ValueReply(request, request.payload));
      });
      const ResponsePtr response = Set(device, each.name, {each.value});
      EXPECT_EQ(response->Ok(), each.resent && lost < Sends) << each.name << " " << lost;
      EXPECT_EQ(carriedOut, each.resent ? std::min(lost + 1, Sends) : 1) << each.name << " " << lost;
    }
  }
}

TEST(PropertyAccess, AHubIdentifiesOnlyWhatItHasAndTogglesItsMuteOnlyWhenAsked) {
  const OutputCapture quiet;
  const SimulatedProduct hub({.type = ProductType::VexaHub, .name = "hub-2-0-a.json"});
  EXPECT_NE(Set(*hub, "identify_bar_1", {1})->status, "ErrorOutOfRange");
  EXPECT_EQ(Set(*hub, "identify_bar_2", {1})->status, "ErrorOutOfRange");
  EXPECT_EQ(Set(*hub, "identify_pod_1", {1})->status, "ErrorOutOfRange");

  const int muted = Get(*hub, "microphone_mute")->integer;
  const ResponsePtr unchanged = Set(*hub, "microphone_mute", {muted});
  EXPECT_EQ(unchanged->status, "ErrorUnknownArgument");
  EXPECT_EQ(unchanged->detail, "No state change needed. Returning current state.");
  EXPECT_EQ(unchanged->integer, muted);
  EXPECT_TRUE(Set(*hub, "microphone_mute", {1 - muted})->Ok());
  EXPECT_EQ(Get(*hub, "microphone_mute")->integer, 1 - muted);
}

TEST(PropertyAccess, AWriteThatDependsOnAnotherPropertyWorksFromTheStart) {
  const SimulatedProduct bar(
      {.type = ProductType::Qorb7, .patch = R"({"state": {"presentationModeEnabledState": 1}})"});
  EXPECT_EQ(Set(*bar, "presentation_mode", {1})->status, "Success");
}

TEST(PropertyAccess, ARefusedResetLeavesTheDeviceAsItWas) {
  const OutputCapture quiet;
  const SimulatedProduct hub({.type = ProductType::VexaHub});
  EXPECT_EQ(Set(*hub, "devadmin_reset", {0})->status, "ErrorUnsupportedCommand");
  EXPECT_FALSE(hub->IsResetting());
  EXPECT_TRUE(Get(*hub, "serial_number")->Ok());

  UsbBench bench({.productId = 3});
  Device& bar = bench.Start();
  EXPECT_EQ(Set(bar, "devadmin_reset", {9})->status, "ErrorUnsupportedCommand");
  EXPECT_FALSE(bar.IsResetting());
}

TEST(PropertyAccess, ADeviceThatGoesBeforeItAnswersAResetIsExpectedBack) {
  UsbBench bench({.productId = 3});
  Device& device = bench.Start();
  DeviceLog log(device, bench.manager.get());
  bench.bar->OnRequest(128, 2, [&](const WireRequest&) {
    bench.Unplug();
    return std::nullopt;
  });
  EXPECT_FALSE(SetByName(device, "devadmin_reset", "hard")->Ok());
  ASSERT_TRUE(Eventually([&] { return !device.IsConnected(); }));
  bench.PlugIn();
  EXPECT_EQ(log.Next(2), (Lines{"resetting", "reconnected"}));
  EXPECT_FALSE(device.IsResetting());
}

TEST(PropertyAccess, AChangeOfUsbSpeedAnswersFirstAndShutdownEndsItsPause) {
  UsbBench bench({.productId = 3});
  Device& device = bench.Start();
  DeviceLog log(device);
  const PauseRecorder pauses;
  std::optional<ScopedClockFactors> endless;
  const std::jthread caller([&] {
    device.SetPropertyByValueName("usb_speed_mode", "high", [&](const ResponsePtr& response) {
      EXPECT_TRUE(response->Ok());
      endless.emplace(ClockFactors{.pause = 1000});
    });
  });
  EXPECT_EQ(log.Next(1), Lines{"usb-speed-reset-started"});
  EXPECT_TRUE(Eventually([&] { return pauses.Count(12s) == 1; }));
  bench.manager.reset();
}

TEST(PropertyAccess, AChangeOfUsbSpeedResetsTheDeviceAndIsFinishedOnceWhenItIsBack) {
  UsbBench bench({.productId = 3});
  Device& device = bench.Start();
  DeviceLog log(device, bench.manager.get());
  ASSERT_TRUE(SetByName(device, "usb_speed_mode", "high")->Ok());
  ASSERT_TRUE(Eventually([&] { return bench.bar->GetValue(128, 2).has_value(); }));
  EXPECT_EQ(Get(device, "serial_number")->status, "ErrorFirmwareUpdateInProgress");
  bench.Replug();
  EXPECT_EQ(log.Next(4), (Lines{"usb-speed-reset-started", "resetting", "reconnected", "usb-speed-reset-finished"}));

  ASSERT_TRUE(SetByName(device, "devadmin_reset", "hard")->Ok());
  bench.Replug();
  ASSERT_TRUE(Eventually([&] { return !device.IsResetting(); }));
  EXPECT_TRUE(Get(device, "serial_number")->Ok());
  bench.Unplug();
  EXPECT_EQ(log.Next(4), (Lines{"resetting", "reconnected", "disconnected", "device-removed"}));
}

TEST(PropertyAccess, ShutdownDoesNotWaitForADeviceThatNeverReturnsFromItsReset) {
  UsbBench bench({.productId = 3});
  Device& device = bench.Start();
  ASSERT_TRUE(SetByName(device, "usb_speed_mode", "high")->Ok());
  ASSERT_TRUE(Eventually([&] { return bench.bar->GetValue(128, 2).has_value(); }));
  bench.Vanish();

  bench.manager.reset();
  EXPECT_EQ(device.GetFirmwareLoadStatus().state, "abandoned");
  EXPECT_EQ(Get(device, "serial_number")->status, "ErrorNoActiveConnection");
}

}  // namespace
}  // namespace zelmar::test
