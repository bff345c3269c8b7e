#include "Network/Physical/WindowsUsbConnectionMonitor.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <thread>

#include "Network/Physical/UsbConnection.h"
#include "Network/Transport/BulkChannel.h"
#include "Network/Transport/HidChannel.h"
#include "Utilities/Text.h"
#include "support/EventRecorder.h"
#include "support/Eventually.h"
#include "support/Peers/ScriptedResponder.h"
#include "support/Services/OutputCapture.h"
#include "support/Services/ShortenedClock.h"
#include "support/ThreadSleeps.h"
#include "support/Usb/FakeUsbTree.h"

namespace zelmar::network::physical {
namespace {

using testing::ElementsAre;
using testing::Field;
using testing::IsEmpty;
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
  EXPECT_EQ(usb.Calls("OpenHid"), 3U);  // The keyboard's collection was not tried again.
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

// The forms in which an interface can be missing at plug-in and come later: a composite device's functions arriving one
// after another, another program holding a collection without sharing it or holding the WinUSB interface for a while,
// a camera whose capture filter cannot be opened yet.
TEST(WindowsUsbConnectionMonitorRescanTest, ABarThatLackedAnInterfaceArrivesOnceWithItAndWithTheHandlesItHasOpen) {
  using Late = test::FakeUsbTree::Late;
  const std::vector<ChannelType> whole{ChannelType::Hid, ChannelType::Hid, ChannelType::Uvc, ChannelType::Bulk};
  const std::vector<ChannelType> withoutCollection{ChannelType::Hid, ChannelType::Uvc, ChannelType::Bulk};
  const std::vector<ChannelType> withoutBulk{ChannelType::Hid, ChannelType::Hid, ChannelType::Uvc};
  const std::vector<ChannelType> withoutCamera{ChannelType::Hid, ChannelType::Hid, ChannelType::Bulk};
  enum class Block { OpenHid, OpenVideoInput, HeldElsewhere, Unlisted, NotReady };
  const struct {
    const char* name;
    Block block;
    const wchar_t* where;
    const std::vector<ChannelType>& before;
  } cases[] = {
      {"collection listed late", Block::Unlisted, L"col02", withoutCollection},
      {"collection not ready", Block::NotReady, L"col02", withoutCollection},
      {"collection held by another program", Block::HeldElsewhere, L"col02", withoutCollection},
      {"collection failing to open", Block::OpenHid, L"col02", withoutCollection},
      {"WinUSB held by another program", Block::HeldElsewhere, L"mi_04", withoutBulk},
      {"WinUSB listed late", Block::Unlisted, L"mi_04", withoutBulk},
      {"WinUSB not ready", Block::NotReady, L"mi_04", withoutBulk},
      {"camera listed late", Block::Unlisted, L"mi_00", withoutCamera},
      {"camera filter not listed yet", Block::NotReady, L"mi_00", withoutCamera},
      {"camera filter failing to open", Block::OpenVideoInput, L"mi_00", withoutCamera},
  };
  for (const auto& [name, block, where, before] : cases) {
    SCOPED_TRACE(name);
    test::FakeUsbTree usb;
    WindowsUsbConnectionMonitor monitor{Managed};
    test::EventRecorder<ConnectionState> events{monitor};
    // The bar was plugged in first, so it is scanned, and reported, before the device that brings the rescan.
    const auto rescanWith = [&](const wchar_t* serial) {
      usb.Plug({.productId = 2, .serial = serial});
      return events.WaitFor(
          [&](const ConnectionState& event) { return AsUsb(event.connection).GetSerial() == serial; });
    };
    const auto barEvents = [&](const ConnectionList& bar) {
      return std::ranges::count(events.Events(), bar.front()->GetId(),
                                [](const ConnectionState& event) { return event.connection->GetId(); });
    };

    switch (block) {
      case Block::OpenHid:
        usb.Fail("OpenHid", where);
        break;
      case Block::OpenVideoInput:
        usb.Fail("OpenVideoInput", where);
        break;
      case Block::HeldElsewhere:
        ASSERT_TRUE(usb.HoldElsewhere(where));
        break;
      case Block::Unlisted:
        usb.Delay(where, Late::Unlisted);
        break;
      case Block::NotReady:
        usb.Delay(where, Late::NotReady);
        break;
    }
    usb.Plug({.productId = 2,
              .hid = {{0xFFA0}, {0xFFA2}},
              .winUsb = test::FakeWinUsb{},
              .video = test::FakeVideo{{.nodes = {std::make_shared<SilentNode>()}}}});
    const ConnectionList first = monitor.RefreshConnections();
    ASSERT_EQ(first.size(), 1U);
    EXPECT_EQ(ChannelTypes(*first[0]), before);
    monitor.Start();

    // While the interface still cannot be opened, rescans keep the connection as it is.
    ASSERT_TRUE(rescanWith(L"STILL"));
    ASSERT_TRUE(rescanWith(L"AGAIN"));
    EXPECT_EQ(barEvents(first), 0);

    usb.ClearFaults();
    usb.LetGo(where);
    usb.Ready(where);
    ASSERT_TRUE(rescanWith(L"FREE"));
    ASSERT_EQ(barEvents(first), 1) << "not at the first rescan after it could be opened";
    ASSERT_TRUE(rescanWith(L"AFTER"));
    ASSERT_EQ(barEvents(first), 1);
    const std::vector<ConnectionState> seen = events.Events();
    const auto again = std::ranges::find(seen, first[0]->GetId(),
                                         [](const ConnectionState& event) { return event.connection->GetId(); });
    EXPECT_TRUE(again->connected);
    EXPECT_EQ(ChannelTypes(*again->connection), whole);
    const ChannelList channels = again->connection->GetCachedChannels();
    for (const auto& channel : first[0]->GetCachedChannels()) {
      EXPECT_EQ(std::ranges::count(channels, channel), 1) << "not taken over";
    }
    EXPECT_EQ(usb.OpenHandles(), 3U);  // Two collections and the WinUSB interface.
    if (before != withoutBulk) {
      EXPECT_EQ(usb.Calls("OpenWinUsb"), 1U);
    }
    EXPECT_EQ(monitor.RefreshConnections().front(), again->connection);

    monitor.Shutdown();
    events.Take();
  }
  EXPECT_EQ(test::FakeUsbTree().OpenHandles(), 0U);
}

// A refresh asks for no second handle of what is open: the interface would refuse it, or be opened twice.
TEST_F(WindowsUsbConnectionMonitorTest, AReplacementRefreshedWhileItsPredecessorLivesKeepsItsHandles) {
  usb.Delay(L"col02", test::FakeUsbTree::Late::Unlisted);
  usb.Plug({.productId = 2, .hid = {{0xFFA0}, {0xFFA2}}, .winUsb = test::FakeWinUsb{}});
  const std::shared_ptr<Connection> predecessor = monitor.RefreshConnections().at(0);
  monitor.Start();
  usb.Ready(L"col02");
  usb.Plug({.productId = 2, .serial = L"HINT"});
  ASSERT_TRUE(events.WaitFor([&](const ConnectionState& event) {
    return event.connection->GetId() == predecessor->GetId() && event.connection != predecessor;
  }));
  const std::shared_ptr<Connection> replacement = monitor.RefreshConnections().at(0);
  const ChannelList handedOver = replacement->GetCachedChannels();
  const std::size_t hidOpens = usb.Calls("OpenHid");

  replacement->RefreshChannels();

  EXPECT_THAT(ChannelTypes(*replacement), ElementsAre(ChannelType::Hid, ChannelType::Hid, ChannelType::Bulk));
  EXPECT_EQ(replacement->GetCachedChannels(), handedOver);
  EXPECT_EQ(usb.Calls("OpenWinUsb"), 1U);
  EXPECT_EQ(usb.Calls("OpenHid"), hidOpens);
  EXPECT_EQ(usb.OpenHandles(), 3U);
}

// What the device manager does with a device that it cannot identify.
TEST_F(WindowsUsbConnectionMonitorTest, ARefreshOpensOnlyTheInterfacesThatItLacks) {
  ASSERT_TRUE(usb.HoldElsewhere(L"col02"));
  usb.Plug({.productId = 2, .hid = {{0xFFA0}, {0xFFA2}}, .winUsb = test::FakeWinUsb{}});
  const std::shared_ptr<Connection> connection = monitor.RefreshConnections().at(0);
  const ChannelList before = connection->GetCachedChannels();
  ASSERT_THAT(ChannelTypes(*connection), ElementsAre(ChannelType::Hid, ChannelType::Bulk));

  connection->RefreshChannels();
  EXPECT_EQ(connection->GetCachedChannels(), before);

  usb.LetGo(L"col02");
  connection->RefreshChannels();
  const ChannelList after = connection->GetCachedChannels();
  ASSERT_THAT(ChannelTypes(*connection), ElementsAre(ChannelType::Hid, ChannelType::Hid, ChannelType::Bulk));
  EXPECT_EQ(after.front(), before.front());
  EXPECT_EQ(after.back(), before.back());
  EXPECT_EQ(usb.Calls("OpenWinUsb"), 1U);
  EXPECT_EQ(usb.OpenHandles(), 3U);
  EXPECT_FALSE(usb.HoldElsewhere(L"col02"));  // Now we hold it, and another program would be refused.
}

// Only what is still listed is kept.
TEST_F(WindowsUsbConnectionMonitorTest, ARefreshOfADeviceThatHasGoneLetsGoOfItsHandles) {
  const auto bar = usb.Plug({.productId = 2, .hid = {{0xFFA0}, {0xFFA2}}, .winUsb = test::FakeWinUsb{}});
  const std::shared_ptr<Connection> connection = monitor.RefreshConnections().at(0);
  ASSERT_EQ(usb.OpenHandles(), 3U);

  usb.Unplug(bar);
  connection->RefreshChannels();

  EXPECT_EQ(connection->GetChannelCount(), 0U);
  EXPECT_EQ(usb.OpenHandles(), 0U);
}

// The interfaces of a bar that may open only after it was plugged in, held elsewhere or not ready at plug-in, and freed
// before a rescan rebuilds its connection.
struct LateForm {
  const char* name;
  std::vector<const wchar_t*> heldElsewhere;
  const wchar_t* notReady;
};

const LateForm LateForms[] = {
    {"collection held by another program", {L"col02"}, nullptr},
    {"WinUSB held by another program", {L"mi_04"}, nullptr},
    {"WinUSB and collection held by another program", {L"mi_04", L"col02"}, nullptr},
    {"camera not yet openable", {}, L"mi_00"},
};

const std::vector<ChannelType> WholeBar{ChannelType::Hid, ChannelType::Hid, ChannelType::Uvc, ChannelType::Bulk};

const test::FakeUsbDevice Bar{.productId = 2,
                              .serial = L"BAR",
                              .hid = {{0xFFA0, std::make_shared<test::ScriptedResponder>()}, {0xFFA2}},
                              .winUsb = test::FakeWinUsb{.responder = std::make_shared<test::ScriptedResponder>()},
                              .video = test::FakeVideo{{.nodes = {std::make_shared<SilentNode>()}}}};

// A bar that lacked an interface at plug-in, with a monitor that has reported it. Each call of Run places something at
// one platform call of the rescan that rebuilds its connection, once the interface can be opened.
class LateBar {
 public:
  explicit LateBar(const LateForm& form) : form_(form) {
    for (const wchar_t* where : form.heldElsewhere) {
      EXPECT_TRUE(usb.HoldElsewhere(where));
    }
    if (form.notReady != nullptr) {
      usb.Delay(form.notReady, test::FakeUsbTree::Late::NotReady);
    }
    monitor.Start();
    id = usb.Plug(Bar);
    EXPECT_TRUE(events.WaitForCount(1));
    predecessor = events.Take().at(0).connection;
  }

  // False once the rescan makes fewer calls than `count`, so that nothing was placed.
  bool RescanWith(std::size_t count, std::function<void()> action, const wchar_t* serial = L"HINT") {
    for (const wchar_t* where : form_.heldElsewhere) {
      usb.LetGo(where);
    }
    if (form_.notReady != nullptr) {
      usb.Ready(form_.notReady);
    }
    usb.At({.count = count}, std::move(action));
    usb.Plug({.productId = 2, .serial = serial});
    EXPECT_TRUE(
        events.WaitFor([&](const ConnectionState& event) { return AsUsb(event.connection).GetSerial() == serial; }));
    return !usb.HookedCall().empty();
  }

  std::vector<ConnectionState> BarEvents() const {
    std::vector<ConnectionState> bar = events.Events();
    std::erase_if(bar, [&](const ConnectionState& event) { return event.connection->GetId() != predecessor->GetId(); });
    return bar;
  }

  test::FakeUsbTree usb;
  WindowsUsbConnectionMonitor monitor{Managed};
  test::EventRecorder<ConnectionState> events{monitor};
  platform::Guid id;
  std::shared_ptr<Connection> predecessor;

 private:
  const LateForm& form_;
};

// The device manager refreshes a connection while it identifies the device, at any moment of a rescan that replaces
// that connection. The two connections share each handle: WinUSB serves only one, and a second handle of a collection
// would take the first one's reports.
TEST(WindowsUsbConnectionMonitorRaceTest, APredecessorRefreshedAtAnyCallOfItsRebuildSharesEachHandleWithIt) {
  const test::ScopedClockFactors quick({.pause = 1.0 / 200});
  for (const LateForm& form : LateForms) {
    std::vector<std::string> reached;
    for (std::size_t call = 1;; ++call) {
      SCOPED_TRACE(testing::Message() << form.name << ", refreshed at call " << call);
      LateBar bar(form);
      const std::shared_ptr<Connection> predecessor = bar.predecessor;
      if (!bar.RescanWith(call, [predecessor] { predecessor->RefreshChannels(); })) {
        break;
      }
      SCOPED_TRACE(bar.usb.HookedCall());
      reached.push_back(bar.usb.HookedCall());
      const std::vector<ConnectionState> seen = bar.BarEvents();
      ASSERT_LE(seen.size(), 1U);
      // Unless the refresh gave the predecessor every channel before the rescan looked at it, it was replaced.
      const std::shared_ptr<Connection> current = seen.empty() ? predecessor : seen[0].connection;
      if (!seen.empty()) {
        EXPECT_TRUE(seen[0].connected);
      }
      EXPECT_EQ(ChannelTypes(*current), WholeBar);
      EXPECT_EQ(bar.usb.PeakOpenHandles(L"bar"), 1U);
      EXPECT_EQ(bar.usb.RefusedWhileOpen(), 0U);
      EXPECT_EQ(bar.usb.OpenHandles(), 3U);  // Two collections and the WinUSB interface.
      bar.monitor.Shutdown();
    }
    // Among them the opens of what could not be opened at plug-in.
    for (const wchar_t* where : form.heldElsewhere) {
      const std::string open = where == std::wstring(L"mi_04") ? "OpenWinUsb " : "OpenHid ";
      EXPECT_TRUE(std::ranges::any_of(reached, [&](const std::string& call) {
        return call.starts_with(open) && call.find(utilities::WideToUtf8(where)) != std::string::npos;
      })) << form.name;
    }
    if (form.notReady != nullptr) {
      EXPECT_TRUE(
          std::ranges::any_of(reached, [](const std::string& call) { return call.starts_with("OpenVideoInput"); }));
    }
  }
  EXPECT_EQ(test::FakeUsbTree().OpenHandles(), 0U);
}

// The device manager refreshes on a thread of its own: what the rebuild is opening at that moment is waited for and
// shared, whichever of the two comes to it first.
TEST(WindowsUsbConnectionMonitorRaceTest, APredecessorRefreshedOnAnotherThreadAsItsRebuildOpensALateInterfaceSharesIt) {
  const test::ScopedClockFactors quick({.pause = 1.0 / 200});
  struct LateOpen {
    const char* operation;
    const wchar_t* where;
  };
  const auto openOf = [](const wchar_t* where) {
    const std::wstring name = where;
    return LateOpen{name == L"mi_04" ? "OpenWinUsb" : name == L"mi_00" ? "OpenVideoInput" : "OpenHid", where};
  };
  for (const LateForm& form : LateForms) {
    std::vector<LateOpen> opens;
    std::ranges::transform(form.heldElsewhere, std::back_inserter(opens), openOf);
    if (form.notReady != nullptr) {
      opens.push_back(openOf(form.notReady));
    }
    for (const LateOpen& open : opens) {
      SCOPED_TRACE(testing::Message() << form.name << ", refreshed at " << open.operation);
      LateBar bar(form);
      const std::shared_ptr<Connection> predecessor = bar.predecessor;
      std::jthread refresher;  // Joined also when an assertion ends the case early.
      for (const wchar_t* where : form.heldElsewhere) {
        bar.usb.LetGo(where);
      }
      if (form.notReady != nullptr) {
        bar.usb.Ready(form.notReady);
      }
      bar.usb.At({.operation = open.operation, .where = open.where}, [&refresher, predecessor] {
        refresher = std::jthread([predecessor] { predecessor->RefreshChannels(); });
      });
      bar.usb.Plug({.productId = 2, .serial = L"HINT"});
      ASSERT_TRUE(bar.events.WaitFor(
          [](const ConnectionState& event) { return AsUsb(event.connection).GetSerial() == L"HINT"; }));
      ASSERT_FALSE(bar.usb.HookedCall().empty());
      refresher.join();

      // The predecessor stays if its refresh gave it every channel before the rescan looked at it.
      const std::vector<ConnectionState> seen = bar.BarEvents();
      ASSERT_LE(seen.size(), 1U);
      const std::shared_ptr<Connection> current = seen.empty() ? predecessor : seen[0].connection;
      EXPECT_TRUE(seen.empty() || seen[0].connected);
      EXPECT_EQ(ChannelTypes(*current), WholeBar);
      EXPECT_EQ(predecessor->GetCachedChannels(), current->GetCachedChannels());
      EXPECT_EQ(bar.usb.PeakOpenHandles(L"bar"), 1U);
      EXPECT_EQ(bar.usb.RefusedWhileOpen(), 0U);
      EXPECT_EQ(bar.usb.OpenHandles(), 3U);
      bar.monitor.Shutdown();
    }
  }
  EXPECT_EQ(test::FakeUsbTree().OpenHandles(), 0U);
}

// Unplugged and plugged in again during a rescan that rebuilds its connection, a bar is a new device under the same
// paths. The rescan that the change brings gives it a connection of its own, with none of the old device's handles.
// Windows posts the departure once the removal is complete, so it may be heard of only after the rebuild has opened
// what it lacked, on the device that came back: then that connection's handle keeps the interface from the returned
// device's until the user of the departed connection lets go of it, as it does once it hears of the departure.
TEST(WindowsUsbConnectionMonitorRaceTest, ABarPluggedInAgainAtAnyCallOfARebuildArrivesOnceWithEveryChannel) {
  // Shortened only so far that the settling pause outlasts the delivery of one removal's notifications, as the real
  // one does: a rescan that began between them would take the rest for a departure of the device that came back.
  const test::ScopedClockFactors quick({.pause = 1.0 / 20});
  struct Seen {
    bool connected = false;
    std::uint32_t returnCount = 0;
    std::vector<ChannelType> channels;
  };
  for (const LateForm& form : LateForms) {
    for (const bool heardLate : {false, true}) {
      for (std::size_t call = 1;; ++call) {
        SCOPED_TRACE(testing::Message() << form.name << ", plugged in again at call " << call << ", departure heard "
                                        << (heardLate ? "after the rebuild" : "at once"));
        LateBar bar(form);
        test::FakeUsbTree& usb = bar.usb;
        const platform::Guid id = bar.id;
        std::size_t collectionOpensBefore = 0;
        if (!bar.RescanWith(call, [&usb, id, heardLate, &collectionOpensBefore] {
              if (heardLate) {
                usb.HoldNotifications();
              }
              collectionOpensBefore = usb.Calls("OpenHid", L"col02");
              usb.Unplug(id);
              usb.Plug(Bar);
            })) {
          break;
        }
        SCOPED_TRACE(usb.HookedCall());
        const bool collectionOpenedLate = heardLate && usb.Calls("OpenHid", L"col02") > collectionOpensBefore;
        usb.DeliverNotifications();  // The rebuild has ended: its connection has been published.

        // The test keeps only what it saw of the bar's events, so that it lets go of each connection that has left.
        std::vector<Seen> seen;
        std::shared_ptr<Connection> again;
        const auto returned = [&] {
          for (const ConnectionState& event : bar.events.Take()) {
            if (event.connection->GetId() == bar.predecessor->GetId()) {
              seen.push_back({event.connected, event.connection->GetReturnCount(), ChannelTypes(*event.connection)});
              again = event.connected && event.connection->GetReturnCount() == 1 ? event.connection : nullptr;
            }
          }
          return again != nullptr && ChannelTypes(*again) == WholeBar;
        };
        ASSERT_TRUE(test::Eventually(returned));
        bar.predecessor.reset();
        const auto wholeReturn = [](const Seen& event) {
          return event.connected && event.returnCount == 1 && event.channels == WholeBar;
        };
        EXPECT_EQ(std::ranges::count_if(seen, wholeReturn), 1);
        EXPECT_TRUE(wholeReturn(seen.back()));
        // Heard of at once, the departure gives the returned device every channel at its first arrival.
        if (!heardLate) {
          EXPECT_EQ(std::ranges::count_if(seen, [](const Seen& event) { return event.returnCount == 1; }), 1);
        }

        // Nothing more is on its way.
        ASSERT_TRUE(bar.RescanWith(
            1, [] {}, L"LATER"));
        EXPECT_TRUE(std::ranges::none_of(bar.events.Take(), [&](const ConnectionState& event) {
          return event.connection->GetId() == again->GetId();
        }));
        // The system grants a second handle of a collection, and tells nothing of which device a handle is on: the
        // one that the rebuild opened on the device that came back stays beside the returned device's own until
        // the departed connection's users let go of it. WinUSB serves one handle at a time.
        EXPECT_EQ(usb.PeakOpenHandles(L"col01"), 1U);
        EXPECT_EQ(usb.PeakOpenHandles(L"col02"), collectionOpenedLate ? 2U : 1U);
        EXPECT_EQ(usb.PeakOpenHandles(L"mi_04"), 1U);
        EXPECT_EQ(usb.OpenHandlesOfUnpluggedDevices(), 0U);
        EXPECT_EQ(usb.OpenHandles(), 3U);
        const ChannelList channels = again->GetCachedChannels();
        EXPECT_TRUE(dynamic_cast<transport::HidChannel&>(*channels.front()).Write(utilities::Bytes{0x6A, 1}));
        EXPECT_TRUE(dynamic_cast<transport::BulkChannel&>(*channels.back()).Write(utilities::Bytes{1, 2, 3}));
        bar.monitor.Shutdown();
      }
    }
  }
  EXPECT_EQ(test::FakeUsbTree().OpenHandles(), 0U);
}

// A listing may lack a function whose driver restarts, or that is disabled and enabled again, while the next one has
// it. A refresh reads the interfaces once, so what it found missing it neither recorded nor opened, and the first
// rescan after the interface is listed again opens it: the bar arrives once with every channel. Hidden at each listing
// of a plug-in, and of a rescan that rebuilds the bar's connection, or at every listing of either.
TEST(WindowsUsbConnectionMonitorRescanTest, AnInterfaceMissingFromOneListingOpensAtTheFirstRescanAfterItIsListedAgain) {
  const struct {
    const char* name;
    const wchar_t* where;
  } interfaces[] = {
      {"firmware collection", L"col01"},
      {"configuration collection", L"col02"},
      {"camera", L"mi_00"},
      {"WinUSB interface", L"mi_04"},
  };
  constexpr std::size_t EveryListing = 0;
  for (const auto& [name, where] : interfaces) {
    for (const bool atRescan : {false, true}) {
      for (std::size_t listing = EveryListing;; ++listing) {
        SCOPED_TRACE(testing::Message() << name << " missing from " << (atRescan ? "a rebuild" : "the plug-in")
                                        << ", listing " << listing);
        test::FakeUsbTree usb;
        WindowsUsbConnectionMonitor monitor{Managed};
        test::EventRecorder<ConnectionState> events{monitor};
        const auto rescanWith = [&](const wchar_t* serial) {
          usb.Plug({.productId = 2, .serial = serial});
          return events.WaitFor(
              [&](const ConnectionState& event) { return AsUsb(event.connection).GetSerial() == serial; });
        };
        const auto hide = [&] {
          if (listing == EveryListing) {
            usb.Delay(where, test::FakeUsbTree::Late::Unlisted);
          } else {
            usb.Unlist(listing, where);
          }
        };
        // Another collection is listed late, so that the rescan rebuilds the connection. It sends no notification.
        const wchar_t* const late = std::wstring(where) == L"col01" ? L"col02" : L"col01";
        monitor.Start();
        if (atRescan) {
          usb.Delay(late, test::FakeUsbTree::Late::Unlisted);
        } else {
          hide();
        }
        usb.Plug(Bar);
        ASSERT_TRUE(events.WaitForCount(1));
        if (atRescan) {
          hide();
          usb.Ready(late);
          ASSERT_TRUE(rescanWith(L"REBUILD"));
        }
        if (listing != EveryListing && !usb.Unlisted()) {
          break;  // The refresh lists it fewer times.
        }
        usb.Ready(where);

        ASSERT_TRUE(rescanWith(L"LISTED"));
        const auto barEvents = [&] {
          std::vector<ConnectionState> bar = events.Events();
          std::erase_if(bar,
                        [](const ConnectionState& event) { return AsUsb(event.connection).GetSerial() != L"BAR"; });
          return bar;
        };
        const std::vector<ConnectionState> seen = barEvents();
        EXPECT_TRUE(std::ranges::all_of(seen, &ConnectionState::connected));
        EXPECT_EQ(std::ranges::count_if(
                      seen, [](const ConnectionState& event) { return ChannelTypes(*event.connection) == WholeBar; }),
                  1);
        EXPECT_EQ(ChannelTypes(*seen.back().connection), WholeBar) << "not at the first rescan after it was listed";
        EXPECT_EQ(usb.PeakOpenHandles(where), where == std::wstring(L"mi_00") ? 0U : 1U);

        // Nothing more is on its way.
        ASSERT_TRUE(rescanWith(L"LATER"));
        EXPECT_EQ(barEvents().size(), seen.size());
        monitor.Shutdown();
        events.Take();
      }
    }
  }
  EXPECT_EQ(test::FakeUsbTree().OpenHandles(), 0U);
}

// With nothing retired, the thread has nothing to do. It sleeps without a time-out, so it asks the clock for no pause;
// where the system counts the waits of each thread, it is not woken once.
TEST(WindowsUsbConnectionMonitorIdleTest, TheMonitorsThreadSleepsWhileNoDepartedDeviceKeepsAHandle) {
  constexpr std::chrono::milliseconds Watched{500};
  constexpr std::chrono::milliseconds Steady{50};
  for (const bool withBar : {false, true}) {
    SCOPED_TRACE(withBar ? "one bar" : "no device");
    test::FakeUsbTree usb;
    WindowsUsbConnectionMonitor monitor{Managed};
    test::EventRecorder<ConnectionState> events{monitor};
    const std::map<long, test::ThreadSleep> beforeStart = test::ThreadSleeps();
    monitor.Start();
    if (withBar) {
      usb.Plug(Bar);
      ASSERT_TRUE(events.WaitForCount(1));
      ASSERT_EQ(ChannelTypes(*events.Events().front().connection), WholeBar);
    }
    // Once it has gone to sleep, and is still asleep a while later: it may first have waited for a lock that Start
    // held.
    std::map<long, test::ThreadSleep> started;
    const auto asleep = [&] {
      started = test::ThreadSleeps();
      std::erase_if(started, [&](const auto& thread) { return beforeStart.contains(thread.first); });
      return std::ranges::all_of(started,
                                 [](const auto& thread) { return thread.second.asleep && thread.second.count > 0; });
    };
    ASSERT_TRUE(test::Eventually([&] {
      if (!asleep()) {
        return false;
      }
      std::this_thread::sleep_for(Steady);
      return asleep();
    }));
    if (!beforeStart.empty()) {
      ASSERT_EQ(started.size(), 1U) << "the monitor's thread";
    }

    const test::PauseRecorder pauses;
    std::this_thread::sleep_for(Watched);
    const std::map<long, test::ThreadSleep> after = test::ThreadSleeps();

    EXPECT_THAT(pauses.Pauses(), IsEmpty());
    for (const auto& [thread, sleep] : started) {
      EXPECT_EQ(after.at(thread).count - sleep.count, 0U) << "wakes of the monitor's thread";
    }
    monitor.Shutdown();
  }
}

// The departure of a bar is heard of only after a rebuild has opened its WinUSB interface on the device that came back
// in its place, so the returned device's connection is refused it. The rescan that gives it the interface comes as
// soon as the departed connection's last user lets go.
TEST(WindowsUsbConnectionMonitorRaceTest,
     TheRescanComesSoonAfterADepartedConnectionLetsGoOfAnInterfaceItKeptFromItsSuccessor) {
  const test::ScopedClockFactors quick({.pause = 1.0 / 200});
  constexpr std::chrono::milliseconds Soon{100};
  LateBar bar(LateForms[1]);  // Another program held the WinUSB interface at plug-in.
  test::FakeUsbTree& usb = bar.usb;
  const platform::Guid id = bar.id;
  bar.predecessor.reset();
  usb.LetGo(L"mi_04");
  usb.At({.operation = "OpenWinUsb", .where = L"mi_04"}, [&usb, id] {
    usb.HoldNotifications();
    usb.Unplug(id);
    usb.Plug(Bar);
  });
  usb.Plug({.productId = 2, .serial = L"HINT"});
  ASSERT_TRUE(
      bar.events.WaitFor([](const ConnectionState& event) { return AsUsb(event.connection).GetSerial() == L"HINT"; }));
  ASSERT_FALSE(usb.HookedCall().empty());
  usb.DeliverNotifications();

  const auto returned = [](const ConnectionState& event) {
    return event.connected && AsUsb(event.connection).GetSerial() == L"BAR" && event.connection->GetReturnCount() == 1;
  };
  ASSERT_TRUE(bar.events.WaitFor(returned));
  std::vector<ConnectionState> seen = bar.events.Take();
  const auto refused = std::ranges::find_if(seen, returned);
  ASSERT_THAT(ChannelTypes(*refused->connection), ElementsAre(ChannelType::Hid, ChannelType::Hid, ChannelType::Uvc));
  ASSERT_TRUE(std::ranges::any_of(seen, [](const ConnectionState& event) { return !event.connected; }));
  ASSERT_GE(usb.RefusedWhileOpen(), 1U);
  // The rescans that the notifications brought have ended.
  usb.Plug({.productId = 2, .serial = L"SETTLED"});
  ASSERT_TRUE(bar.events.WaitFor(
      [](const ConnectionState& event) { return AsUsb(event.connection).GetSerial() == L"SETTLED"; }));

  std::optional<std::chrono::steady_clock::time_point> rescanned;
  usb.At({.operation = "ListInterfaces", .where = L"a5dcbf10"},
         [&rescanned] { rescanned = std::chrono::steady_clock::now(); });
  const auto released = std::chrono::steady_clock::now();
  seen.clear();  // The last user of the departed connection lets go of it.
  ASSERT_TRUE(bar.events.WaitFor([](const ConnectionState& event) {
    return event.connected && event.connection->GetReturnCount() == 1 && ChannelTypes(*event.connection) == WholeBar;
  }));
  ASSERT_TRUE(rescanned);
  EXPECT_LT(*rescanned - released, Soon);
  EXPECT_EQ(usb.OpenHandlesOfUnpluggedDevices(), 0U);
  EXPECT_EQ(usb.PeakOpenHandles(L"mi_04"), 1U);
  bar.monitor.Shutdown();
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
