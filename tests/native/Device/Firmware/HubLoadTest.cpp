#include <gmock/gmock.h>

#include <optional>

#include "Utilities/Crc16.h"
#include "Utilities/Format.h"
#include "native/Device/Firmware/RunningLoad.h"
#include "native/Device/HubOptions.h"
#include "support/Hex.h"
#include "support/Peers/FakeAudioBar.h"
#include "support/Peers/FakeFlash.h"
#include "support/Peers/FakeUpdateService.h"
#include "support/Services/OutputCapture.h"
#include "support/Services/ShortenedClock.h"
#include "support/SimulatedProduct.h"
#include "support/Usb/FakeUsbTree.h"

namespace zelmar::test {
namespace {

using device::firmware::LoadEvent;
using testing::Contains;
using testing::ElementsAre;

constexpr char Copying[] = "00 80 01 04 33 01 03";
constexpr char CopyingState[] = "Enabling.Copy(20%) [Chip0 - file 1/3]";
constexpr char Done[] = "02 ff 00 0b 00 00 00";
constexpr char BadHash[] = "16 40 03 06 00 00 00";
const std::string BadHashText = "The expected hash of a file did not match the calculated hash of the file.";

// Only a hub in manufacturing is taken up on USB.
const AudioBarModel UsbHub{.productId = 0x8004, .serial = VexaUnit().name};

class HubLoadTest : public testing::Test {
 protected:
  HubLoadTest() { service_.Install(hub_); }

  Device& Start(bool usbToo = false) {
    DeviceManager::Options options = OptionsToFind(hub_);
    options.usb = usbToo;
    manager_.emplace(options);
    device_ = AwaitOnlyDevice(*manager_);
    return *device_;
  }

  void LeaveAndReturn() {
    {
      const ScopedClockFactors usual({});
      hub_.SetSilent(true);
      EXPECT_TRUE(Eventually([this] { return !device_->IsConnected(); }));
    }
    hub_.SetSilent(false);
  }

  void RestartWhenTold() {
    ASSERT_TRUE(Eventually([this] { return std::ranges::count(service_.Commands(), "power_reset") > 0; }));
    hub_.Become({.major = 4, .minor = 5, .build = 6});
    LeaveAndReturn();
  }

  // A late reply would be taken for a lost link.
  const ScopedClockFactors patient_{{.timeout = 1}};
  const OutputCapture output_;
  FakeUpdateService service_;
  FakeVexaHub hub_;
  FakeUsbTree usb_;
  std::optional<DeviceManager> manager_;
  std::shared_ptr<Device> device_;
};

TEST_F(HubLoadTest, TheHubAppliesThePackageAndIsReset) {
  service_.FollowOnceStarted({Copying, "07 c0 04 63 00", Done});
  const utilities::Bytes package = MakePackage(5000);
  const RunningLoad load(Start(), package, {});
  RestartWhenTold();

  EXPECT_EQ(load.Outcome(), "100 complete");
  EXPECT_THAT(load.Events(),
              testing::IsSupersetOf({
                  "0 starting",
                  "60 firmware file transfer",
                  "60 Enabling",
                  "70 Enabling.Copy(20%) [Chip0 - file 1/3]: Parsing engine is busy processing the current state.",
                  "75 Enabling.: Parsing engine is busy processing the current state.",
                  "80 Enabling.Done: The current state has completed successfully.",
                  "80 Resetting: The current state has completed successfully.",
                  "81 resetting",
              }));
  const unsigned crc = utilities::Crc16(package);
  EXPECT_THAT(service_.Commands(),
              ElementsAre("zfwup 0a", utilities::Format("zfwup 03 %02x %02x", crc & 0xFF, crc >> 8), "power_reset"));
  EXPECT_EQ(service_.Files().Get(0x0500), package);
  EXPECT_EQ(device_->GetFirmwareVersion(), "4.5.6");
}

TEST_F(HubLoadTest, AnErrorOfTheServiceEndsInFailureWithoutAReset) {
  Device& hub = Start();
  EXPECT_EQ(RunningLoad(hub, MakePackage(), {.reset = false}).Outcome(), DeliveredText);

  service_.Follow({"02 00 00 00 00"});
  service_.FollowOnceStarted({BadHash});
  const RunningLoad refused(hub, MakePackage(), {});
  EXPECT_EQ(refused.Outcome(), "100 failure: ZFWUP process failed: " + BadHashText);
  EXPECT_THAT(refused.Events(), Contains("65 Enabling.Validate [Bars]: " + BadHashText));

  service_.FollowOnceStarted({""});
  const RunningLoad unanswered(hub, MakePackage(), {});
  EXPECT_EQ(unanswered.Outcome(), "100 failure: ZFWUP process failed: ");
  EXPECT_THAT(unanswered.Events(), Contains("60 Enabling.Waiting: 9"));
  EXPECT_THAT(unanswered.Events(), testing::Not(Contains("60 Enabling.Waiting: 10")));
  EXPECT_THAT(service_.Commands(), testing::Not(Contains("power_reset")));
}

TEST_F(HubLoadTest, ACancelEndsTheTransferOrTheWatchOverTheService) {
  Device& hub = Start();
  service_.Files().OnRequest([&](const BlockRequest&) {
    hub.CancelFirmwareLoad();
    return std::nullopt;
  });
  EXPECT_EQ(RunningLoad(hub, MakePackage(5000), {}).Outcome(),
            "100 failure: Firmware update cancelled by external actor.");
  EXPECT_THAT(service_.Commands(), ElementsAre("zfwup 0a"));

  service_.Files().OnRequest(nullptr);
  service_.FollowOnceStarted({Copying});
  const RunningLoad load(hub, MakePackage(), {});
  ASSERT_TRUE(load.Reaches(CopyingState));
  hub.CancelFirmwareLoad();
  EXPECT_EQ(load.Outcome(), "100 failure: ZFWUP process failed: Firmware update status monitoring was abandoned. ");
  EXPECT_THAT(load.Events(), Contains("70 Abandoned: Firmware update status monitoring was abandoned. "));
}

TEST_F(HubLoadTest, ACancelAfterTheTransferKeepsTheServiceFromStarting) {
  Device& hub = Start();
  const auto subscription = hub.Events().load.Subscribe([&hub](const LoadEvent& event) {
    if (event.state == "Enabling") {
      hub.CancelFirmwareLoad();
    }
  });
  EXPECT_EQ(RunningLoad(hub, MakePackage(), {}).Outcome(), "100 failure: Firmware update cancelled by external actor.");
  EXPECT_EQ(service_.Files().Get(0x0500), MakePackage());
  EXPECT_THAT(service_.Commands(), ElementsAre("zfwup 0a"));
}

TEST_F(HubLoadTest, AnUpdateUnderWayDisplacesTheNewImage) {
  Device& hub = Start();
  service_.Follow({Copying, "30 00 00 05 00"});
  EXPECT_THAT(RunningLoad(hub, MakePackage(), {}).Events(),
              ElementsAre("60 Resuming: Resuming firmware update.", "60 Enabling.Transfer: Resuming firmware update.",
                          "60 Failure: Firmware update failed: Unknown error code: 48",
                          "60 Failure: Firmware update resume failure: Firmware update failed: Unknown error code: 48",
                          "100 failure: Firmware update failed: Unknown error code: 48"));

  service_.Follow({Copying, Done});
  const RunningLoad load(hub, MakePackage(), {.reset = false});
  RestartWhenTold();
  EXPECT_EQ(load.Outcome(), "100 complete");
  EXPECT_THAT(service_.Commands(), ElementsAre("power_reset"));
  EXPECT_THAT(service_.Files().Requests(), testing::IsEmpty());
}

TEST_F(HubLoadTest, AnUpdateThatLostItsLinkIsResumedWhenTheHubReturns) {
  service_.FollowOnceStarted({Copying});
  const RunningLoad load(Start(), MakePackage(), {});
  const EventRecorder<LoadEvent> published(device_->Events().load);
  ASSERT_TRUE(load.Reaches(CopyingState));
  LeaveAndReturn();
  EXPECT_EQ(load.Outcome(), DisconnectedText);

  ASSERT_TRUE(published.WaitFor([](const LoadEvent& event) { return event.state == "Resuming"; }));
  service_.Follow({Done});
  RestartWhenTold();
  EXPECT_TRUE(published.WaitFor([](const LoadEvent& event) { return event.state == "complete"; }));
  EXPECT_EQ(std::ranges::count(service_.Commands(), "power_reset"), 1);
}

// A hub that drops off the network in its file transfer is lost to two watchers: the transfer, which gives up once its
// request and the two sticky-error queries of its clean-up have timed out, and the monitor, whose identity query finds
// the hub gone. Each exchange holds the link, and the monitor gets it between two only if it takes it first, so either
// may end the load. The hub has not begun to apply the package, so there is nothing to resume in either case.

// The hub is gone before the transfer's first request, so the monitor's query has the link to itself. The load ends
// within one read of the event reader after that, long before the transfer's time-outs are over.
TEST_F(HubLoadTest, ATransferWhoseHubIsFoundGoneEndsWithTheDisconnection) {
  Device& hub = Start();
  const auto subscription = hub.Events().load.Subscribe([this, &hub](const LoadEvent& event) {
    if (event.state == "starting") {
      hub_.SetSilent(true);
      EXPECT_TRUE(Eventually([&hub] { return !hub.IsConnected(); }));
    }
  });
  const RunningLoad load(hub, MakePackage(5000), {});
  EXPECT_EQ(load.Outcome(), DisconnectedText);
  EXPECT_EQ(load.Events().back(), DisconnectedText);
  EXPECT_FALSE(hub.IsUpdatingFirmware());
  EXPECT_THAT(service_.Commands(), ElementsAre("zfwup 0a"));
}

// The hub answers the monitor until the transfer has given up, and is then found gone like a hub that is not updating.
TEST_F(HubLoadTest, ATransferThatGivesUpBeforeItsHubIsFoundGoneEndsWithItsFailure) {
  Device& hub = Start();
  const EventRecorder<device::connection::Event> connections(hub.Events().connection);
  service_.Files().OnRequest([](const BlockRequest&) { return FakeBlockReceiver::Frames{}; });
  const RunningLoad load(hub, MakePackage(5000), {});
  EXPECT_EQ(load.Outcome(), "100 failure: Firmware file transfer failure.");
  EXPECT_TRUE(hub.IsConnected());
  EXPECT_FALSE(hub.IsUpdatingFirmware());

  hub_.SetSilent(true);
  EXPECT_TRUE(connections.WaitFor(
      [](const device::connection::Event& event) { return event.status == device::connection::Status::Disconnected; }));
  EXPECT_EQ(load.Events().back(), "100 failure: Firmware file transfer failure.");
  EXPECT_EQ(load.Outcome(), "100 failure: Firmware file transfer failure.");
  EXPECT_THAT(service_.Commands(), ElementsAre("zfwup 0a"));
}

TEST_F(HubLoadTest, ASecondConnectionDoesNotInterruptALoad) {
  service_.FollowOnceStarted({Copying});
  const RunningLoad load(Start(/*usbToo=*/true), MakePackage(), {.reset = false});
  ASSERT_TRUE(load.Reaches(CopyingState));

  const auto usbHub = std::make_shared<FakeAudioBar>(UsbHub);
  const auto answerWith = [&](const char* status) {
    usbHub->OnRequest(0, 11, [status](const WireRequest& request) { return ValueReply(request, Hex(status)); });
  };
  answerWith(Copying);
  usb_.Plug(usbHub->UsbDevice());
  ASSERT_TRUE(Eventually([this] { return device_->GetConnectionIds().size() == 2; }));
  manager_->GetDevices();  // Returns when the device has started again.

  answerWith(Done);
  EXPECT_EQ(load.Outcome(), DeliveredText);
}

TEST_F(HubLoadTest, AHubThatCopiesLikeABarIsNotAwaitedSinceItHasNoReset) {
  const auto usbHub = std::make_shared<FakeAudioBar>(UsbHub);
  const auto files = std::make_shared<FakeBlockReceiver>();
  const auto flash = std::make_shared<FakeFlash>();
  usbHub->Attach(FakeAudioBar::Port::BlockTransfer, files);
  const auto bar = std::make_shared<FakeAudioBar>();
  bar->Attach(FakeAudioBar::Port::FirmwareLoad, flash);
  FakeUsbDevice description = usbHub->UsbDevice();
  description.hid.push_back(bar->UsbDevice().hid.front());  // The firmware collection.
  usb_.Plug(description);
  manager_.emplace(DeviceManager::Options{.usb = true});

  EXPECT_EQ(RunningLoad(*AwaitOnlyDevice(*manager_), MakePackage(), {}).Outcome(), DeliveredText);
  EXPECT_EQ(files->Get(0x0500), MakePackage());
  EXPECT_THAT(flash->Requests(), ElementsAre("01 02 00 00 00 01 00"));
}

}  // namespace
}  // namespace zelmar::test
