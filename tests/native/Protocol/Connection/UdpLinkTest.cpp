/*
 * Runs the UDP connection monitor against a fake hub, from discovery through exchanges on a
 * channel to events pushed by the hub. The fixture connects the monitor before each test; its
 * helpers then scan, wrap the first connection found in a facade and take channels from that.
 * Tests script the hub's replies and swap timeout factors for a limited scope, which separates an
 * answer that is slow from one that never comes.
 */
#include <gmock/gmock.h>

#include <sstream>
#include <thread>

#include "Network/Physical/UDPSocketConnectionMonitor.h"
#include "Network/Transport/UDPSocketChannel.h"
#include "Protocol/Connection/Facade.h"
#include "Protocol/Packet/UniConnectPacket.h"
#include "Utilities/Format.h"
#include "support/EventRecorder.h"
#include "support/Hex.h"
#include "support/Peers/FakeVexaHub.h"
#include "support/Services/ShortenedClock.h"

namespace zelmar::protocol::connection {
namespace {

using device::ProductType;
using device::firmware::BuildType;
using network::physical::ConnectionState;
using test::FakeVexaHub;
using test::Hex;
using utilities::Bytes;
using utilities::ByteView;

class UdpLinkTest : public testing::Test {
 protected:
  // A fatal failure in SetUp makes googletest skip the test body, so no test runs on a monitor
  // that failed to connect.
  void SetUp() override { ASSERT_TRUE(Connect()); }

  bool Connect() { return monitor.Connect({hub.Address(), std::to_string(FakeVexaHub::Port)}, log); }

  // Null when the scan finds nothing. Callers that dereference the result at once count on a hub
  // that answers.
  std::shared_ptr<Facade> Find() {
    const auto found = monitor.RefreshConnections();
    return found.empty() ? nullptr : MakeFacade(found.front());
  }

  std::shared_ptr<channel::Facade> UniConnect() {
    auto channel = Find()->FindChannel("uniconnect");
    channel->SetName("uniconnect");
    return channel;
  }

  // Installs the reply for category 0, function 8, the query that a scan sends, and then scans.
  // The bytes are decoded once and captured by value, so the handler does not depend on the
  // argument's lifetime.
  std::shared_ptr<Facade> FindAnswering(const std::string& identityReply) {
    hub.Handle(0, 8, [reply = Hex(identityReply)](const auto&) { return FakeVexaHub::Datagrams{reply}; });
    return Find();
  }

  static PacketPtr Get(std::uint8_t sequence, std::uint8_t category, std::uint8_t function) {
    return std::make_shared<uni_connect::Packet>(uni_connect::Header{.sequence = sequence},
                                                 Message{category, function, GetSet::Get});
  }

  // Members are built in this order and destroyed in reverse. The long timeout therefore holds
  // before the hub and the monitor exist, the hub is there when its address is asked for, and the
  // log outlives the monitor that was given it.
  const test::ScopedClockFactors patient{{.timeout = 100}};
  FakeVexaHub hub;
  std::ostringstream log;
  network::physical::UDPSocketConnectionMonitor monitor{{}, hub.HostAddress()};
};

// Fifteen characters in hex, appended to the scripted replies; the accepted ones bring them back
// as the connection id.
const std::string Name15 = utilities::ToHex(utilities::AsBytes("ABCDEFGHIJKLMNO"));

TEST_F(UdpLinkTest, TakesProductAndBuildFromTheIdentityReply) {
  const struct {
    std::string kindAndImage;
    ProductType product;
    BuildType build;
  } cases[] = {{"0101", ProductType::VexaHub, BuildType::Release},
               {"0202", ProductType::VexaBar, BuildType::Manufacturing},
               {"0303", ProductType::VexaPod, BuildType::Release}};
  // Returning nullopt leaves the answer to the installed handler, so the query can be checked
  // without changing the scan's outcome.
  hub.Intercept([](ByteView query) {
    EXPECT_EQ(utilities::ToBytes(query), Hex("cc 00 01 00 01 05 01 50 00 00 08"));
    return std::nullopt;
  });
  for (const auto& [kindAndImage, product, build] : cases) {
    // The length byte 0x16 is 22: five bytes from 01 to 0008, two for the pair under test and
    // fifteen for the name.
    const auto facade = FindAnswering("cc000101 01 16 01 8011 0008" + kindAndImage + Name15);
    ASSERT_TRUE(facade);
    EXPECT_EQ(facade->GetProductType(), product);
    EXPECT_EQ(facade->GetFirmwareBuildType(), build);
    EXPECT_EQ(facade->GetConnection()->GetId(), L"ABCDEFGHIJKLMNO");
    EXPECT_THAT(facade->GetChannels(), testing::ElementsAre(testing::Key("uniconnect")));
  }
  // The name here is 33 bytes long. Its first three, 07 e9 7f, are outside printable ASCII and
  // become underscores, and the last two are cut off, which leaves 31 characters.
  EXPECT_EQ(FindAnswering("cc000101 01 3c 01 8011 0008 0101 07e97f" + Name15 + Name15)->GetDeviceName(),
            "___ABCDEFGHIJKLMNOABCDEFGHIJKLM");
}

// Each reply comes after its try has timed out, during the pause before the next.
TEST_F(UdpLinkTest, FindsAHubThatAnswersTooLateForEachTry) {
  using namespace std::chrono_literals;
  // Replaces the fixture's long timeout, under which the first try would still be waiting when the
  // answer arrives.
  const test::ScopedClockFactors real({.pause = 1, .timeout = 1});
  hub.AnswerProbesAfter(330ms);
  EXPECT_TRUE(Find());
}

TEST_F(UdpLinkTest, FindsNothingBehindAnyOtherReply) {
  // Each head differs in a single byte from the accepted cc000101 01 16 01 8011 0008 0101, so a
  // failure points to one check. The lengths 15 and 17 lie just beside the right 16, and the
  // values 00 and 04 just outside the 01 to 03 accepted for the last two bytes.
  for (const std::string head :
       {"cd000101 01 16 01 8011 0008 0101", "cc000102 01 16 01 8011 0008 0101", "cc000101 05 16 01 8011 0008 0101",
        "cc000101 01 15 01 8011 0008 0101", "cc000101 01 17 01 8011 0008 0101", "cc000101 01 16 02 8011 0008 0101",
        "cc000101 01 16 01 8011 0108 0101", "cc000101 01 16 01 8011 0009 0101", "cc000101 01 16 01 8011 0008 0001",
        "cc000101 01 16 01 8011 0008 0401", "cc000101 01 16 01 8011 0008 0100", "cc000101 01 16 01 8011 0008 0104"}) {
    EXPECT_FALSE(FindAnswering(head + Name15)) << head;
  }
  // A lone first byte is too short to hold a header and must be dropped like the rest.
  EXPECT_FALSE(FindAnswering("cc"));
}

TEST_F(UdpLinkTest, TheHubLeavesWhenSilentOrDisconnectedAndReturnsWithTheSameId) {
  test::EventRecorder<ConnectionState> events(monitor);
  monitor.OnConnectionsChanged();
  {
    // Keeps the short timeouts to the silent spell; at the closing brace the fixture's long ones
    // apply again.
    const test::ScopedClockFactors impatient({});
    hub.SetSilent(true);
    monitor.OnConnectionsChanged();
    EXPECT_FALSE(Connect());
    hub.SetSilent(false);
  }
  monitor.Start();
  // The third event is the hub's return after Start. Stopping before it has arrived could lose it,
  // so the test waits.
  ASSERT_TRUE(events.WaitForCount(3));
  monitor.Stop();
  EXPECT_TRUE(monitor.Probe());
  monitor.Disconnect(log);
  EXPECT_FALSE(monitor.Probe());

  std::vector<bool> arrivals;
  for (const ConnectionState& event : events.Take()) {
    EXPECT_EQ(event.connection->GetId(), L"HUB000000000001");
    arrivals.push_back(event.connected);
  }
  // Found by the first scan, lost while silent, found again after Start, and lost at Disconnect.
  EXPECT_THAT(arrivals, testing::ElementsAre(true, false, true, false));
  const std::string noReply = "UCP ACK probe got no usable reply (receive timed out or failed).\n";
  const std::string closed = "Stopping UDP socket...\nUDP socket stopped.\n";
  EXPECT_EQ(log.str(), "UDP Socket connection initialized.\n" + noReply + noReply + noReply +
                           "UDP Socket connection failed to initialize.\n" + closed + closed);
}

// Two threads share one channel while the main thread keeps scanning through the same monitor.
// Each thread is served its own function number as the value, so a reply that went to the wrong
// thread would show as 2 where 1 is expected, or the reverse.
TEST_F(UdpLinkTest, ExchangesNeverInterleaveWithEachOtherOrWithScans) {
  const auto channel = UniConnect();
  const auto ask = [&](std::uint8_t function) {
    hub.Serve(4, function, {function});
    for (std::uint8_t sequence = 2; sequence < 100; ++sequence) {
      const PacketPtr request = Get(sequence, 4, function);
      // Held over both the write and the read, so that the other thread cannot send between a
      // request and its reply.
      const channel::ExchangeLock lock(*channel);
      ASSERT_TRUE(channel->Write(request));
      ASSERT_EQ(request->ParseReply(channel->Read()).value, Bytes{function});
    }
  };
  // The threads join when they are destroyed, which happens before the lambda and the channel that
  // they use by reference go away.
  const std::jthread first(ask, 1);
  const std::jthread second(ask, 2);
  for (int scan = 0; scan < 50; ++scan) {
    EXPECT_TRUE(Find());
  }
}

TEST_F(UdpLinkTest, TheChannelCanSendAndAwaitTheReplyInOneStep) {
  // Goes below the protocol facade to the transport itself, so raw bytes are sent and returned
  // without any packet parsing.
  const auto channel = std::dynamic_pointer_cast<network::transport::UDPSocketChannel>(
      Find()->GetConnection()->GetCachedChannels().at(0));
  EXPECT_EQ(channel->Request(Hex("cc0001001000")), Hex("cc0001019000"));
}

TEST_F(UdpLinkTest, AReadWithoutAReplyIsVoid) {
  const auto channel = UniConnect();
  // Set only after the scan, which still runs with the long timeout. Nothing has been written, so
  // the read can end only by running out of time, and parsing its result must give a status
  // instead of failing.
  const test::ScopedClockFactors impatient({});
  EXPECT_EQ(Get(2, 4, 1)->ParseReply(channel->Read()).statusName, "ErrorVoidReply");
}

TEST_F(UdpLinkTest, ReceivesTheHubsEventsAndNobodyElses) {
  const auto facade = Find();
  EXPECT_FALSE(facade->OpenPushEventChannel(0));
  auto events = facade->OpenPushEventChannel(FakeVexaHub::Port);
  ASSERT_TRUE(events);
  EXPECT_FALSE(facade->OpenPushEventChannel(FakeVexaHub::Port));
  // A facade from a fresh scan is refused too, so the limit is one listener for the port and not
  // one for each facade.
  EXPECT_FALSE(Find()->OpenPushEventChannel(FakeVexaHub::Port)) << "The port is taken.";
  EXPECT_EQ(facade->FindChannel("push-event50024"), events);
  EXPECT_EQ(facade->GetConnection()->GetCachedChannels().at(1)->GetName(), L"50024");
  // The event transport is second among the cached channels, yet the channel count stays at one.
  EXPECT_EQ(facade->GetConnection()->GetChannelCount(), 1U);
  EXPECT_FALSE(events->Write(Get(2, 4, 1)));

  // Opening the channel sends the hub a greeting, and nothing is pushed until that has arrived.
  ASSERT_TRUE(test::Eventually([&] { return hub.Greetings() == 1; }));
  // Sent ahead of the hub's own event, so that reading the second frame first proves that this one
  // was skipped.
  hub.PushFromElsewhere(test::UcpEvent(1, 1, {0xBA, 0xD0}));
  hub.PushEvent(1, 2, Bytes(1460, 7));
  const auto event = std::dynamic_pointer_cast<uni_connect::Packet>(events->Read());
  ASSERT_TRUE(event);
  EXPECT_EQ(event->frame, test::UcpEvent(1, 2, Bytes(1460, 7)));
  {
    const test::ScopedClockFactors impatient({});
    // With no event waiting, a read gives null once its time is up.
    EXPECT_EQ(events->Read(), nullptr);
  }

  // Drops the test's own reference, so that nothing here keeps the channel alive when closing has
  // to free the port.
  events.reset();
  EXPECT_TRUE(facade->ClosePushEventChannel(FakeVexaHub::Port));
  EXPECT_FALSE(facade->ClosePushEventChannel(FakeVexaHub::Port));
  EXPECT_TRUE(facade->OpenPushEventChannel(FakeVexaHub::Port)) << "Closing frees the port.";
}

}  // namespace
}  // namespace zelmar::protocol::connection
