#include <gmock/gmock.h>

#include "Device/BuiltInCommands.h"
#include "Device/Firmware/FirmwareUpdater.h"
#include "native/Device/DeviceParts.h"
#include "native/Device/Firmware/RunningLoad.h"
#include "support/Channels/ScriptedConnection.h"

namespace zelmar::device::firmware {
namespace {

// An updater whose device has one channel and no configuration agent, so that every property request is refused.
struct BareUpdater : test::DeviceParts {
  BareUpdater(ProductType product, const char* key) {
    const auto link = std::make_shared<test::ScriptedConnection>(product, network::physical::ConnectionType::Usb);
    channel = link->AddChannel(key);
    connections.Add(link);
    state.SetFirmware({.productType = product, .version = {}, .ubootVersion = {}});
    updater.OnStart(false);
  }

  ~BareUpdater() { tasks.Join(); }

  DeviceEvents events;
  BackgroundTasks tasks;
  file::TransferAgent files{BuiltInCommands(), state.GetFirmware()};
  FirmwareUpdater updater{BuiltInCommands(), state, update, connections, session, events, tasks, files};
  std::shared_ptr<test::ScriptedChannel> channel;
};

TEST(ResetDevice, AResetThatCannotBeSentFailsAndLeavesTheDeviceFree) {
  const std::pair<ProductType, const char*> cases[] = {{ProductType::VexaHub, "uniconnect"},
                                                       {ProductType::VexaBar, "uniconnect"},
                                                       {ProductType::VexaHub, "fw-load"},
                                                       {ProductType::GenericUvc, "fw-load"},
                                                       {ProductType::Qorb5, "config"}};
  for (const auto& [product, key] : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(product) << " " << key);
    BareUpdater device(product, key);
    device.updater.ResetDevice();
    EXPECT_EQ(device.updater.GetFirmwareLoadStatus(), (LoadEvent{0, 100, "failure", "Reset failed.", L"device"}));
    EXPECT_FALSE(device.state.IsResetting());
    EXPECT_FALSE(device.update.IsRunning());
    EXPECT_THAT(device.channel->Requests(), testing::IsEmpty());
  }
}

TEST(ResetDevice, ACancelEndsTheWaitForADeviceThatWasMarkedAsResettingBefore) {
  BareUpdater device(ProductType::Qorb7, "fw-load");
  device.state.SetResetting(true);
  device.channel->Answer([&](const utilities::Bytes&) {
    device.updater.CancelFirmwareLoad();
    return std::vector<utilities::Bytes>{};
  });
  device.updater.ResetDevice();
  EXPECT_EQ(test::Describe(device.updater.GetFirmwareLoadStatus()), test::AbandonedText);
  EXPECT_THAT(device.channel->Requests(), testing::ElementsAre(utilities::Bytes{1, 3, 0, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace zelmar::device::firmware
