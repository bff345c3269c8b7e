#include "Network/Physical/WindowsUsbConnectionMonitor.h"

#include <gmock/gmock.h>

#include <algorithm>

#include "Network/Physical/UsbConnection.h"
#include "Network/Transport/BulkChannel.h"
#include "Network/Transport/HidChannel.h"
#include "support/EventRecorder.h"
#include "support/Peers/ScriptedResponder.h"
#include "support/Services/OutputCapture.h"
#include "support/Services/ShortenedClock.h"
#include "support/Usb/FakeUsbTree.h"

namespace zelmar::network::physical {
namespace {

using testing::ElementsAre;
using testing::Field;
using transport::ChannelType;

const std::vector<UsbProductId> Managed{{0x4C87, 0x0002}, {0x4C87, 0x00AB}};

const UsbConnection& AsUsb(const std::shared_ptr<Connection>& connection) {
  return dynamic_cast<const UsbConnection&>(*connection);
}

std::vector<ChannelType> ChannelTypes(const Connection& connection) {
  std::vector<ChannelType> types;
  for (const auto& channel : connection.GetCachedChannels()) {
    types.push_back(channel->GetType());
  }
  return types;
}

struct SilentNode final : platform::ExtensionNode {
  bool Supports(const platform::Guid&) override { return false; }
  std::uint32_t Length(const platform::Guid&, std::uint8_t) override { return 0; }
  platform::Result<> Get(const platform::Guid&, std::uint8_t, std::span<std::uint8_t>) override { return {}; }
  platform::Result<> Set(const platform::Guid&, std::uint8_t, utilities::ByteView) override { return {}; }
};

class WindowsUsbConnectionMonitorTest : public testing::Test {
 protected:
  test::FakeUsbTree usb;
  WindowsUsbConnectionMonitor monitor{Managed};
  test::EventRecorder<ConnectionState> events{monitor};
};

TEST_F(WindowsUsbConnectionMonitorTest, ReportsACompositeDeviceBehindTwoHubsOnceAsItComesAndGoes) {
  monitor.Start();
  const auto id = usb.Plug({.productId = 2,
                            .serial = L"SN42",
                            .containerId = platform::Guid{0xAB, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}},
                            .route = {1, 2, 4, 3},
                            .speed = platform::UsbPortSpeed::Full,
                            .hid = {{0xFFA0}, {0xFFA2}},
                            .winUsb = test::FakeWinUsb{},
                            .video = test::FakeVideo{{.nodes = {std::make_shared<SilentNode>()}}}});
  ASSERT_TRUE(events.WaitForCount(1));
  {
    const ConnectionState arrival = events.Events().front();
    const UsbConnection& connection = AsUsb(arrival.connection);
    EXPECT_TRUE(arrival.connected);
    EXPECT_EQ(connection.GetId(), L"{000000ab-0002-0003-0405-060708090a0b}");
    EXPECT_EQ(connection.GetContainerId(), id);
    EXPECT_EQ(connection.GetProduct(), Managed[0]);
    EXPECT_EQ(connection.GetSerial(), L"SN42");
    EXPECT_EQ(connection.GetSpeed(), UsbSpeed::Full);
    EXPECT_THAT(ChannelTypes(connection),
                ElementsAre(ChannelType::Hid, ChannelType::Hid, ChannelType::Uvc, ChannelType::Bulk));
  }

  // Further rescans do not report it again.
  usb.Plug({.productId = 2, .serial = L"LATER"});
  ASSERT_TRUE(events.WaitForCount(2));
  EXPECT_EQ(AsUsb(events.Take().at(1).connection).GetSerial(), L"LATER");

  usb.Unplug(id);
  ASSERT_TRUE(events.WaitFor([&](const ConnectionState& event) {
    return !event.connected && AsUsb(event.connection).GetContainerId() == id;
  }));
  monitor.Shutdown();
  events.Take();
  EXPECT_EQ(usb.OpenHandles(), 0U);
}

// Every device that comes or goes anywhere makes the monitor scan every device.
TEST_F(WindowsUsbConnectionMonitorTest, ABarStaysOneConnectionWhileOtherDevicesComeAndGo) {
  monitor.Start();
  const auto bar = usb.Plug({.productId = 2,
                             .serial = L"BAR",
                             .hid = {{.usagePage = 0x01, .exclusive = true}, {0xFFA0}, {0xFFA2}},
                             .winUsb = test::FakeWinUsb{}});
  ASSERT_TRUE(events.WaitForCount(1));
  const std::shared_ptr<Connection> arrived = events.Events().front().connection;
  EXPECT_THAT(ChannelTypes(*arrived), ElementsAre(ChannelType::Hid, ChannelType::Hid, ChannelType::Bulk));

  constexpr std::size_t Rounds = 12;
  for (std::size_t round = 0; round < Rounds; ++round) {
    const auto foreign = usb.Plug({.vendorId = 0x1234, .productId = 2, .serial = L"FOREIGN"});
    const auto other = usb.Plug({.productId = 0x00AB, .serial = L"OTHER"});
    ASSERT_TRUE(events.WaitForCount(2 + 2 * round));
    usb.Unplug(other);
    usb.Unplug(foreign);
    ASSERT_TRUE(events.WaitForCount(3 + 2 * round));
  }

  const std::vector<ConnectionState> seen = events.Take();
  EXPECT_EQ(std::ranges::count(seen, bar,
                               [](const ConnectionState& event) { return AsUsb(event.connection).GetContainerId(); }),
            1);
  EXPECT_EQ(monitor.RefreshConnections(), ConnectionList{arrived});
  EXPECT_EQ(usb.Calls("OpenWinUsb"), 1U);
}

// Plugged in again within the pause before a rescan, a bar has the same paths as before, but it is a new device, on
// which the handles of the one that left no longer work.
TEST_F(WindowsUsbConnectionMonitorTest, ABarPluggedInAgainBeforeTheRescanLeavesArrivesAndAnswersAgain) {
  const auto hid = std::make_shared<test::ScriptedResponder>();
  const auto bulk = std::make_shared<test::ScriptedResponder>();
  const test::FakeUsbDevice bar{
      .productId = 2, .serial = L"BAR", .hid = {{0xFFA0, hid}}, .winUsb = test::FakeWinUsb{.responder = bulk}};
  const test::ScopedClockFactors wholePause({.pause = 1});  // So that the bar is back well before the rescan.
  monitor.Start();
  const auto id = usb.Plug(bar);
  ASSERT_TRUE(events.WaitForCount(1));

  usb.Unplug(id);
  usb.Plug(bar);
  ASSERT_TRUE(events.WaitForCount(3));

  const std::vector<ConnectionState> seen = events.Take();
  EXPECT_THAT(seen, ElementsAre(Field(&ConnectionState::connected, true), Field(&ConnectionState::connected, false),
                                Field(&ConnectionState::connected, true)));
  EXPECT_EQ(seen[1].connection, seen[0].connection);
  const std::shared_ptr<Connection> again = seen[2].connection;
  EXPECT_NE(again, seen[0].connection);
  ASSERT_THAT(ChannelTypes(*again), ElementsAre(ChannelType::Hid, ChannelType::Bulk));
  const ChannelList channels = again->GetCachedChannels();
  EXPECT_TRUE(dynamic_cast<transport::HidChannel&>(*channels[0]).Write(utilities::Bytes{0x6A, 1}));
  EXPECT_TRUE(dynamic_cast<transport::BulkChannel&>(*channels[1]).Write(utilities::Bytes{1, 2, 3}));
  EXPECT_EQ(hid->Received().size(), 1U);
  EXPECT_THAT(bulk->Received(), ElementsAre(utilities::Bytes{1, 2, 3}));

  // Later rescans keep the new connection.
  usb.Plug({.productId = 0x00AB, .serial = L"OTHER"});
  ASSERT_TRUE(events.WaitForCount(1));
  EXPECT_EQ(monitor.RefreshConnections().front(), again);
}

// As when a composite device's functions arrive one after another, or when another program holds the WinUSB interface
// for a while.
TEST(WindowsUsbConnectionMonitorRescanTest, ABarThatLackedAnInterfaceArrivesAgainWithItAndWithTheHandlesItHasOpen) {
  const struct {
    const char* operation;
    const wchar_t* where;
    std::vector<ChannelType> before;
    std::size_t winUsbOpens;
  } cases[] = {
      {"ListInterfaces", L"col02", {ChannelType::Hid, ChannelType::Bulk}, 1},
      {"OpenWinUsb", L"mi_04", {ChannelType::Hid, ChannelType::Hid}, 2},
  };
  for (const auto& [operation, where, before, winUsbOpens] : cases) {
    SCOPED_TRACE(operation);
    test::FakeUsbTree usb;
    WindowsUsbConnectionMonitor monitor{Managed};
    test::EventRecorder<ConnectionState> events{monitor};

    usb.Fail(operation, where);
    usb.Plug({.productId = 2, .hid = {{0xFFA0}, {0xFFA2}}, .winUsb = test::FakeWinUsb{}});
    const ConnectionList first = monitor.RefreshConnections();
    ASSERT_EQ(first.size(), 1U);
    EXPECT_EQ(ChannelTypes(*first[0]), before);

    usb.ClearFaults();
    monitor.Start();
    usb.Plug({.productId = 2, .serial = L"HINT"});
    ASSERT_TRUE(events.WaitForCount(2));

    const std::vector<ConnectionState> seen = events.Take();
    const auto again = std::ranges::find(seen, first[0]->GetId(),
                                         [](const ConnectionState& event) { return event.connection->GetId(); });
    ASSERT_NE(again, seen.end());
    EXPECT_TRUE(again->connected);
    const ChannelList channels = again->connection->GetCachedChannels();
    const ChannelList earlier = first[0]->GetCachedChannels();
    EXPECT_THAT(ChannelTypes(*again->connection), ElementsAre(ChannelType::Hid, ChannelType::Hid, ChannelType::Bulk));
    EXPECT_EQ(channels.front(), earlier.front());
    if (before.back() == ChannelType::Bulk) {
      EXPECT_EQ(channels.back(), earlier.back());
    }
    EXPECT_EQ(usb.Calls("OpenWinUsb"), winUsbOpens);
  }
}

TEST_F(WindowsUsbConnectionMonitorTest, FindsOnlyManagedProductsThatCanBeToldApart) {
  usb.Plug({.productId = 0x00AB, .serial = L"HEX"});
  usb.Plug({.productId = 0x0005, .serial = L"UNMANAGED"});
  usb.Plug({.vendorId = 0x1234, .productId = 2, .serial = L"FOREIGN"});
  usb.Plug({.productId = 2, .serial = L"UNLISTED"});
  usb.Plug({.productId = 2, .serial = L"LOOSE"});
  usb.Plug({.productId = 2, .serial = L"NAMELESS"});
  usb.Fail("ListInterfaces", L"unlisted");
  usb.Fail("ContainerId", L"loose");
  usb.Fail("InstanceId", L"nameless");

  const ConnectionList found = monitor.RefreshConnections();

  ASSERT_EQ(found.size(), 2U);
  EXPECT_EQ(AsUsb(found[0]).GetSerial(), L"HEX");
  EXPECT_EQ(AsUsb(found[0]).GetSpeed(), UsbSpeed::High);
  EXPECT_EQ(AsUsb(found[1]).GetSerial(), L"");
  EXPECT_EQ(AsUsb(found[1]).GetSpeed(), UsbSpeed::Unknown);
}

TEST_F(WindowsUsbConnectionMonitorTest, ASecondMonitorNeitherTakesNorEndsTheNotificationsOfTheFirst) {
  monitor.Start();
  {
    WindowsUsbConnectionMonitor second(Managed);
    const test::EventRecorder<ConnectionState> secondEvents(second);
    second.Start();
    usb.Plug({.productId = 2, .serial = L"A"});
    EXPECT_TRUE(secondEvents.WaitForCount(1));
    EXPECT_TRUE(events.WaitForCount(1));
  }
  usb.Plug({.productId = 2, .serial = L"B"});
  EXPECT_TRUE(events.WaitForCount(2));
}

TEST_F(WindowsUsbConnectionMonitorTest, WithoutNotificationsItSaysSoAndStillFollowsTheManagedProducts) {
  const test::OutputCapture output;
  usb.Fail("Watch");
  monitor.Start();
  EXPECT_EQ(output.Text(), "Watch() failed [Error: 1f]\r\n");

  usb.Plug({.vendorId = 0x1234, .productId = 0x5678});
  monitor.AddManagedUvcProduct({0x1234, 0x5678});
  EXPECT_TRUE(events.WaitForCount(1));
}

}  // namespace
}  // namespace zelmar::network::physical
