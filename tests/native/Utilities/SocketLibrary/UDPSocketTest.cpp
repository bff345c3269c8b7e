#include "Utilities/SocketLibrary/UDPSocket.h"

#include <gmock/gmock.h>

#include <sstream>

#include "support/Eventually.h"
#include "support/Hex.h"
#include "support/Peers/FakeVexaHub.h"
#include "support/Services/ShortenedClock.h"

namespace zelmar::utilities::socket_library {
namespace {

using namespace std::chrono_literals;
using test::FakeVexaHub;
using test::Hex;
using testing::HasSubstr;

class UDPSocketTest : public testing::Test {
 protected:
  const test::ScopedClockFactors patient{{.timeout = 100}};
  const std::string port = std::to_string(FakeVexaHub::Port);
  FakeVexaHub hub;
  std::ostringstream log;
  UDPSocket client{UDPSocket::Role::Client, hub.Address(), port};
};

TEST_F(UDPSocketTest, TheProbeTriesThreeTimesAndSaysWhatWasWrong) {
  const std::vector<Bytes> replies{Hex("cc000100"), Hex("cd00010090"), Hex("cc00010010"), Hex("cc"), Hex("cc00010090")};
  hub.Intercept([replies, next = std::make_shared<std::size_t>()](ByteView probe) {
    EXPECT_EQ(ToBytes(probe), Hex("cc0001001000"));
    return FakeVexaHub::Datagrams{replies.at((*next)++)};
  });
  client.SetLog(&log, true);
  const test::PauseRecorder recorder;

  EXPECT_FALSE(client.ProbeUcpAck());
  EXPECT_EQ(recorder.Count(150ms), 6U);
  EXPECT_EQ(log.str(),
            "UCP ACK probe rejected reply: shorter than 5 bytes.\n"
            "UCP ACK probe rejected reply: unexpected report ID.\n"
            "UCP ACK probe rejected reply: reply/ACK flag not set.\n");
  EXPECT_TRUE(client.ProbeUcpAck());
}

TEST_F(UDPSocketTest, ARefusedPortIsATimeOut) {
  const test::ScopedClockFactors impatient({});
  UDPSocket refused(UDPSocket::Role::Client, hub.HostAddress(), port);
  EXPECT_TRUE(refused.Send(Hex("01")));
  EXPECT_TRUE(refused.Send(Hex("02")));
  EXPECT_EQ(refused.Receive(300ms), std::nullopt);
  EXPECT_TRUE(refused.IsOpen());
}

TEST_F(UDPSocketTest, AReplyThatNobodyCollectedDoesNotAnswerARequest) {
  std::atomic<int> seen = 0;
  hub.Intercept([&](ByteView datagram) {
    ++seen;
    return datagram.size() == 1 ? FakeVexaHub::Datagrams{ToBytes(datagram)} : FakeVexaHub::Datagrams{};
  });
  // Once the hub is at the second datagram, it has sent its reply to the first.
  ASSERT_TRUE(client.Send(Hex("01")) && client.Send(Hex("0000")));
  ASSERT_TRUE(test::Eventually([&] { return seen == 2; }));
  EXPECT_EQ(client.Request(Hex("02")), Hex("02"));

  // A later try of the same request takes it: the reply to an earlier try answers it too.
  ASSERT_TRUE(client.Send(Hex("03")) && client.Send(Hex("0000")));
  ASSERT_TRUE(test::Eventually([&] { return seen == 5; }));
  EXPECT_EQ(client.Request(Hex("0000"), UDPSocket::Try::Again), Hex("03"));
  // The hub still counts that request, and must be done with `seen` before it goes.
  EXPECT_TRUE(test::Eventually([&] { return seen == 6; }));
}

TEST_F(UDPSocketTest, AServerPassesOverEmptyOversizeAndForeignDatagrams) {
  UDPSocket server(UDPSocket::Role::Server, hub.HostAddress(), port);
  ASSERT_TRUE(server.SetServerAddress(hub.Address(), port));
  ASSERT_TRUE(test::Eventually([&] { return hub.Greetings() == 1; }));

  hub.PushDatagram({});
  hub.PushDatagram(Bytes(1461, 1));
  hub.PushFromElsewhere(Hex("02"));
  hub.PushDatagram(Bytes(1460, 3));
  EXPECT_EQ(server.Receive(1s), Bytes(1460, 3));

  hub.PushFromElsewhere(Hex("04"), /*sameAddress=*/true);
  EXPECT_EQ(server.Receive(1s), Hex("04"));
}

TEST_F(UDPSocketTest, AClosedSocketWaitsOutAReadAndIsMadeAnewByASend) {
  client.SetLog(&log, true);
  client.Stop();
  const test::PauseRecorder recorder;
  EXPECT_EQ(client.Receive(1s), std::nullopt);
  EXPECT_EQ(recorder.Count(1s), 1U);
  EXPECT_FALSE(client.ProbeUcpAck());

  EXPECT_TRUE(client.Request(Hex("cc0001001000")));
  EXPECT_THAT(log.str(), testing::StartsWith("Stopping UDP socket...\nUDP socket stopped.\n"
                                             "IP address for 50024  IPv4: " +
                                             hub.Address() + ":50024\nUDP route selected: local 127."));
  EXPECT_THAT(log.str(), HasSubstr(" -> remote " + hub.Address() + ":50024\nMaximum datagram message size: " +
                                   std::to_string(client.MaxDatagramSize()) + "\nReceive buffer size: "));
  EXPECT_THAT(log.str(), HasSubstr("UDP client socket created on:50024 with socket: "));
}

TEST_F(UDPSocketTest, SaysWhyAnAddressCannotBeUsed) {
  UDPSocket taken(UDPSocket::Role::Server, hub.Address(), port);
  EXPECT_FALSE(taken.IsOpen());
  taken.SetLog(&log, true);
  EXPECT_FALSE(taken.Send(Hex("01")));
  EXPECT_THAT(log.str(), HasSubstr("Couldn't bind socket. Err: "));
  EXPECT_THAT(log.str(), testing::EndsWith("\nFailure to create the udp socket on:50024\n"));

  client.SetLog(&log, true);
  EXPECT_FALSE(client.SetServerAddress("127.0.0.1", "no-such-service"));
  EXPECT_THAT(log.str(), HasSubstr("Couldn't get service info on:127.0.0.1:no-such-service. Err: "));
}

}  // namespace
}  // namespace zelmar::utilities::socket_library
