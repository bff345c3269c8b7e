/*
 * Tests the base classes for connections and their monitors with fakes whose channels and scans
 * come from lambdas. Rescan compares a new scan with the list before it and publishes departures
 * and arrivals. Scans are set off by hand, by a hint through OnConnectionsChanged, or by polling
 * after Start. The lambdas use locals of the tests, so these are declared before the monitor,
 * which shuts down in its destructor.
 */
#include "Network/Physical/ConnectionMonitor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <stdexcept>

#include "support/Channels/FakeTransport.h"
#include "support/EventRecorder.h"
#include "support/Services/OutputCapture.h"
#include "support/Services/ShortenedClock.h"

namespace zelmar::network::physical {
namespace {

using namespace std::chrono_literals;

class FakeConnection : public Connection {
 public:
  FakeConnection(std::wstring id, std::function<ChannelList(const ChannelList&)> open)
      : Connection(ConnectionType::Usb, std::move(id)), open_(std::move(open)) {
    // Called here and not in the base constructor, where a virtual call would not yet reach this
    // class's GetChannels.
    RefreshChannels();
  }
  FakeConnection(std::wstring id, std::function<ChannelList()> open)
      : FakeConnection(std::move(id), [open = std::move(open)](const ChannelList&) { return open(); }) {}

 private:
  ChannelList GetChannels(const ChannelList& previous) override { return open_(previous); }

  std::function<ChannelList(const ChannelList&)> open_;
};

std::shared_ptr<Connection> Found(std::wstring id, std::size_t channelCount = 1) {
  return std::make_shared<FakeConnection>(std::move(id), [channelCount] {
    ChannelList channels(channelCount);
    // Makes a new object for each place, since a connection caches the same object just once and
    // the count would shrink.
    std::ranges::generate(channels, [] { return std::make_shared<test::FakeTransport>(); });
    return channels;
  });
}

class FakeMonitor : public ConnectionMonitor {
 public:
  explicit FakeMonitor(std::function<ConnectionList()> scan)
      : ConnectionMonitor(ConnectionType::Usb, {}), scan_(std::move(scan)) {}
  // A scan on another thread uses the overrides and scan_ below, so it has to end before they are
  // destroyed.
  ~FakeMonitor() override { Shutdown(); }

  using ConnectionMonitor::GetManagedProducts;
  using ConnectionMonitor::Rescan;

 private:
  ConnectionList Scan() override { return scan_(); }
  void Run() override { RescanPeriodically(); }

  std::function<ConnectionList()> scan_;
};

// Scans on its own thread, as the monitors without hints do.
class PollingMonitor : public FakeMonitor {
 public:
  using FakeMonitor::FakeMonitor;
  // Shuts down before the base does, as this class's OnConnectionsChanged is out of reach by then.
  ~PollingMonitor() override { Shutdown(); }

  void OnConnectionsChanged() override { Rescan(); }
};

std::wstring Describe(const std::vector<ConnectionState>& events) {
  std::wstring text;
  for (const auto& [connection, connected] : events) {
    text += (connected ? L"+" : L"-") + connection->GetId();
  }
  return text;
}

TEST(Connection, CachesEachChannelObjectOnce) {
  const auto first = std::make_shared<test::FakeTransport>();
  const auto second = std::make_shared<test::FakeTransport>();
  const FakeConnection connection(L"A", [&] { return ChannelList{first, second, first}; });

  EXPECT_EQ(connection.GetCachedChannels(), (ChannelList{first, second}));
}

// An endpoint that serves one handle at a time can only be kept, never opened beside itself.
TEST(Connection, ARefreshOffersTheOpenChannelsAndLetsGoOfThoseNotTakenAgain) {
  const auto kept = std::make_shared<test::FakeTransport>();
  std::weak_ptr<transport::Channel> dropped;
  ChannelList offered;
  FakeConnection connection(L"A", [&](const ChannelList& previous) {
    offered = previous;
    if (previous.empty()) {
      const auto other = std::make_shared<test::FakeTransport>();
      dropped = other;
      return ChannelList{kept, other};
    }
    // The old channels are still open while the new list is made.
    EXPECT_FALSE(dropped.expired());
    return ChannelList{previous.front()};
  });
  EXPECT_TRUE(offered.empty());

  connection.RefreshChannels();

  ASSERT_EQ(offered.size(), 2U);
  EXPECT_EQ(offered.front(), kept);
  // The test's own copies would keep the dropped channel alive.
  offered.clear();
  EXPECT_TRUE(dropped.expired());
  EXPECT_EQ(connection.GetCachedChannels(), ChannelList{kept});
}

TEST(ConnectionMonitor, PublishesDeparturesThenArrivalsOnce) {
  ConnectionList present{Found(L"A"), Found(L"B"), Found(L"C")};
  FakeMonitor monitor([&] { return present; });
  test::EventRecorder<ConnectionState> events(monitor);
  // This sets the list to compare with and publishes nothing, so the events below hold no arrival
  // of A, B or C.
  EXPECT_EQ(monitor.RefreshConnections(), present);

  // B is a new object with a known id and channel count, which is not a change.
  present = {Found(L"D"), Found(L"B")};
  monitor.Rescan();
  monitor.Rescan();

  EXPECT_EQ(Describe(events.Events()), L"-A-C+D");
}

TEST(ConnectionMonitor, LetsADeviceArriveAgainWhenItsChannelCountChanges) {
  ConnectionList present{Found(L"A", 3)};
  FakeMonitor monitor([&] { return present; });
  test::EventRecorder<ConnectionState> events(monitor);
  monitor.RefreshConnections();

  const auto grown = Found(L"A", 4);
  // The first scan has 4 channels instead of 3, so A arrives anew without a departure. The second
  // has 4 again and changes nothing. The empty third makes A depart with the connection that was
  // announced, not the one last scanned.
  for (const ConnectionList& scan : {ConnectionList{grown}, {Found(L"A", 4)}, {}}) {
    present = scan;
    monitor.Rescan();
  }

  ASSERT_EQ(Describe(events.Events()), L"+A-A");
  EXPECT_EQ(events.Events().back().connection, grown);
}

TEST(ConnectionMonitor, AnswersABurstOfHintsWithOneScan) {
  const test::PauseRecorder pauses;
  utilities::Signal burstOver;
  std::atomic<int> scans = 0;
  FakeMonitor monitor([&] {
    ++scans;
    burstOver.Wait();
    return ConnectionList{};
  });

  monitor.OnConnectionsChanged();
  EXPECT_TRUE(test::Eventually([&] { return scans == 1; }));
  // The first scan is still held up, so these five hints fall into it and share the one scan that
  // follows.
  for (int hint = 0; hint < 5; ++hint) {
    monitor.OnConnectionsChanged();
  }
  burstOver.Raise();
  EXPECT_TRUE(test::Eventually([&] { return scans >= 2; }));
  // Time for a surplus scan to show.
  platform::Sleep(1s);

  EXPECT_EQ(scans, 2);
  EXPECT_EQ(pauses.Count(500ms), 1U);
}

TEST(ConnectionMonitor, RescansAtEveryChangeOfTheManagedProducts) {
  int scans = 0;
  PollingMonitor monitor([&] {
    ++scans;
    return ConnectionList{};
  });

  monitor.AddManagedUvcProduct({1, 2});
  monitor.AddManagedUvcProduct({3, 4});
  monitor.AddManagedUvcProduct({1, 2});
  monitor.RemoveManagedUvcProduct({1, 2});
  monitor.RemoveManagedUvcProduct({1, 4});

  // The repeated add leaves two entries of {1, 2}, and the removal takes the first, so {3, 4} now
  // comes before the other. The last call finds nothing to remove and scans all the same.
  EXPECT_EQ(monitor.GetManagedProducts(), (std::vector<UsbProductId>{{3, 4}, {1, 2}}));
  EXPECT_EQ(scans, 5);
}

TEST(ConnectionMonitor, KeepsPollingAfterAScanThrows) {
  const test::OutputCapture output;
  const test::PauseRecorder pauses;
  int scans = 0;
  PollingMonitor monitor([&] { return ++scans == 1 ? throw std::runtime_error("gone") : ConnectionList{Found(L"A")}; });
  const test::EventRecorder<ConnectionState> events(monitor);

  monitor.Start();

  // The first scan threw, so this arrival comes from a later one.
  ASSERT_TRUE(events.WaitForCount(1));
  EXPECT_GE(pauses.Count(2000ms), 2U);
  EXPECT_TRUE(output.Contains("gone"));
}

TEST(ConnectionMonitor, ShutsDownOnlyOnceASlowScanHasEnded) {
  // With timeouts this short, a Shutdown that gave up waiting would return well within the 100 ms
  // below.
  const test::ScopedClockFactors impatient({.timeout = 0.001, .timeoutFloor = 1ms});
  utilities::Signal scanning;
  utilities::Signal mayEnd;
  FakeMonitor monitor([&] {
    scanning.Raise();
    mayEnd.Wait();
    return ConnectionList{};
  });
  monitor.OnConnectionsChanged();
  scanning.Wait();

  const auto shutdown = std::async(std::launch::async, [&] { monitor.Shutdown(); });

  EXPECT_EQ(shutdown.wait_for(100ms), std::future_status::timeout);
  // The future waits for its task when it is destroyed, so without this the test would hang.
  mayEnd.Raise();
}

}  // namespace
}  // namespace zelmar::network::physical
