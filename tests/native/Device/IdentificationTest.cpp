#include <atomic>
#include <chrono>

#include <gmock/gmock.h>

#include "Device/DeviceManager.h"
#include "native/Device/DeviceLog.h"
#include "native/Device/UsbBench.h"
#include "support/Channels/ScriptedConnection.h"
#include "support/Services/OutputCapture.h"
#include "support/Services/ShortenedClock.h"

namespace zelmar::test {
namespace {

using namespace std::chrono_literals;
using utilities::ToBytes;

TEST(Identification, ReadsIdVersionAndBuildTypeOverUsb) {
  const struct {
    AudioBarModel model;
    const char* type;
    const char* version;
    const char* buildType;
  } bars[] = {
      {{.productId = 2, .version = {1, 4, 67187}}, "qorb5", "1.4.67187", "release"},
      {{.productId = 0x8002}, "qorb5", "3.1.7", "manufacturing"},
      {{.productId = 1, .version = {2, 5, 9}}, "dual-qorb", "2.5.9", "release"},
      {{.productId = 1, .version = {102, 5, 9}}, "dual-qorb", "102.5.9", "development"},
      {{.productId = 3}, "qorb7s", "3.1.7", "release"},
      {{.productId = 3, .ucp = true}, "qorb7s", "3.1.7", "release"},
      {{.productId = 0x8004}, "VEXA", "3.1.7", "manufacturing"},
  };
  for (const auto& expected : bars) {
    SCOPED_TRACE(testing::Message() << expected.model.productId << " " << expected.version);
    UsbBench bench(expected.model);
    const Device& device = bench.Start();
    EXPECT_EQ(device.GetDeviceType(), expected.type);
    EXPECT_EQ(device.GetFirmwareVersion(), expected.version);
    EXPECT_EQ(device.GetFirmwareBuildTypeName(), expected.buildType);
    EXPECT_THAT(utilities::WideToUtf8(device.GetDeviceId()),
                testing::StartsWith(expected.model.productId == 1 ? "001A" : "BAR000000000001"));
    EXPECT_TRUE(device.IsUsbConnected());
    EXPECT_EQ(device.GetUsbSpeed(), 3);
  }
}

TEST(Identification, DropsWhatItCannotUseOrName) {
  const auto silent = std::make_shared<FakeAudioBar>();
  silent->SetSilent(true);
  FakeUsbDevice incomplete = std::make_shared<FakeAudioBar>()->UsbDevice();
  incomplete.hid.pop_back();
  const struct {
    FakeUsbDevice device;
    std::string output;
    std::vector<std::size_t> pauses;  // How many of 150, 300 and 600 ms.
  } cases[] = {
      {incomplete, "unable to initialize device\n", {1, 1, 1}},
      {silent->UsbDevice(), "unable to probe device id\n", {0, 4, 0}},
      {std::make_shared<FakeAudioBar>(AudioBarModel{.productId = 4})->UsbDevice(), "", {0, 0, 0}},
  };
  for (const auto& expected : cases) {
    FakeUsbTree usb;
    usb.Plug(expected.device);
    const OutputCapture output;
    const PauseRecorder pauses;
    DeviceManager manager({.usb = true});
    EXPECT_EQ(manager.GetDefaultDevice(), nullptr);
    EXPECT_EQ(output.Text(), expected.output);
    EXPECT_EQ((std::vector{pauses.Count(150ms), pauses.Count(300ms), pauses.Count(600ms)}), expected.pauses);
  }
}

TEST(Identification, OneGoodReadNamesTheDeviceForGood) {
  std::atomic<bool> answersOnce = true;
  UsbBench bench({});
  bench.bar->OnRequest(5, 11, [&](const WireRequest& request) {
    return answersOnce.exchange(false) ? ValueReply(request, ToBytes("BAR000000000009")) : ErrorReply(request, 0x80);
  });
  Device& device = bench.Start();
  EXPECT_EQ(device.GetDeviceId(), L"BAR000000000009");

  DeviceLog log(device, bench.manager.get());
  bench.Unplug();
  EXPECT_EQ(log.Next(2), (Lines{"disconnected", "device-removed"}));
  answersOnce = true;
  bench.PlugIn();
  EXPECT_EQ(log.Next(2), (Lines{"connected", "device-added"}));
}

TEST(Identification, AQorb5WithAManufacturingSerialNeedsNoId) {
  const auto bar = std::make_shared<FakeAudioBar>(AudioBarModel{.serial = "xTambrin_Mfg"});
  bar->SetSilent(true);
  FakeUsbTree usb;
  usb.Plug(bar->UsbDevice());
  DeviceManager manager({.usb = true});
  const auto device = AwaitOnlyDevice(manager);
  EXPECT_EQ(device->GetDeviceId(), L"");
  EXPECT_EQ(device->GetFirmwareVersion(), "0.0.0");
}

TEST(Identification, ADeviceWithoutACommandChannelDoesNotStartButStillAnswers) {
  Device device(L"id");
  device.AddConnection(
      std::make_shared<ScriptedConnection>(device::ProductType::VexaHub, network::physical::ConnectionType::Usb));
  EXPECT_ANY_THROW(device.Start(false));
  EXPECT_FALSE(device.IsSubwooferConnected());
  EXPECT_EQ(Set(device, "speaker_bass_level", {1})->status, "ErrorUCPChannelNotFound");
}

}  // namespace
}  // namespace zelmar::test
