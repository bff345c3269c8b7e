#include "Utilities/SocketLibrary/TcpMockClient.h"

#include <gmock/gmock.h>

#include <chrono>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "Utilities/ByteWriter.h"
#include "Utilities/Format.h"
#include "support/Hex.h"
#include "support/Peers/FakeMockServer.h"
#include "support/Services/ShortenedClock.h"

namespace zelmar::utilities::socket_library {
namespace {

using test::FakeMockServer;
using test::Hex;
using testing::HasSubstr;
using Code = SocketErrorCode;
using Fault = FakeMockServer::Fault;

// Reads the document's "type", which is "qorb7".
const Bytes TypeQuery = Hex("04 00000004 74797065");
const Bytes TypeReply = Hex("04 00 00000005 716f726237");
// Reads its "buildType", "release", by the same operation.
const Bytes BuildTypeQuery = Hex("04 00000009 6275696c6454797065");
const Bytes BuildTypeReply = Hex("04 00 00000007 72656c65617365");
// Asks whether it holds a "type", which it does, as a text (3).
const Bytes ExistsQuery = Hex("07 00000004 74797065");
const Bytes ExistsReply = Hex("07 00 00000001 03");

bool SameOperation(ByteView request, ByteView reply) { return !reply.empty() && reply[0] == request[0]; }

class TcpMockClientTest : public testing::Test {
 protected:
  TcpMockClientTest() { client.SetLog(&log, true); }

  void OpenSession() {
    ASSERT_EQ(client.InitializeConnection(), Code::Success);
    ASSERT_EQ(client.OpenSession(token), Code::Success);
  }

  Code GetDevices() {
    records.clear();
    return client.GetDevices(records);
  }

  // For a call that is meant to run into its time-out.
  template <typename Call>
  static Code Impatiently(Call call) {
    const test::ScopedClockFactors impatient({});
    return call();
  }

  const test::ScopedClockFactors patient{{.timeout = 100}};
  FakeMockServer server;
  const Guid token = *StringToGuid(FakeMockServer::Token);
  const Guid device = *StringToGuid(server.AddDocument({{"type", "qorb7"}, {"buildType", "release"}}));
  std::ostringstream log;
  TcpMockClient client{FakeMockServer::Address, server.Port()};
  std::vector<DeviceRecord> records;
  Bytes reply;
};

TEST_F(TcpMockClientTest, SpeaksTheSessionProtocolInOrderOnly) {
  EXPECT_EQ(client.OpenSession(token), Code::InvalidClientState);
  OpenSession();
  EXPECT_EQ(client.SendDeviceRequest(TypeQuery, reply), Code::InvalidClientState);
  EXPECT_EQ(GetDevices(), Code::Success);
  DeviceRecord opened;
  EXPECT_EQ(client.OpenDevice(device, &opened), Code::Success);
  EXPECT_EQ(opened.id, device);
  EXPECT_EQ(client.OpenDevice(device), Code::InvalidClientState);
  EXPECT_EQ(client.SendDeviceRequest(TypeQuery, reply), Code::Success);
  EXPECT_EQ(reply, TypeReply);
  EXPECT_EQ(client.CloseDevice(), Code::Success);

  const std::vector<Bytes> requests = server.Requests();
  const std::string id = ToHex(ByteView(requests.at(0)).subspan(4, 16));
  const auto frame = [&](const std::string& state, const std::string& rest) {
    return Hex("51525441" + state + id + rest);
  };
  EXPECT_THAT(requests, testing::ElementsAre(frame("", std::string(32, '0')),
                                             frame("01000000", "03000000 01e7c25e 0200 0300 0405060708090a0b"),
                                             frame("02000000", "01000000 00000000"),
                                             frame("02000000", "09000000 10000000 01" + std::string(30, '0')),
                                             frame("04000000", "01000000 09000000" + ToHex(TypeQuery)),
                                             frame("04000000", "00000000 00000000")));
  EXPECT_EQ(log.str(), "");
}

TEST_F(TcpMockClientTest, CollectsRepliesThatComeInPieces) {
  server.Misbehave({Fault::Pieces, Fault::Pieces, Fault::Pieces});
  OpenSession();
  ASSERT_EQ(GetDevices(), Code::Success);
  ASSERT_EQ(records.size(), 1U);
  EXPECT_EQ(records[0].id, device);

  for (int count = 1; count < 20; ++count) {
    server.AddDocument({{"type", "qorb" + std::to_string(count)}});
  }
  ASSERT_EQ(GetDevices(), Code::Success);
  ASSERT_EQ(records.size(), 20U);
  EXPECT_EQ(records[19].typeName, "qorb19");
}

TEST_F(TcpMockClientTest, PassesOnTheStatusOfTheServer) {
  ASSERT_EQ(client.InitializeConnection(), Code::Success);
  EXPECT_EQ(GetErrorText(client.OpenSession(Guid{})), "Error: TokenNotFound");
  ASSERT_EQ(client.OpenSession(token), Code::Success);
  EXPECT_EQ(GetErrorText(client.OpenDevice(Guid{})), "Error: DeviceIdNotFound");
  EXPECT_EQ(GetErrorText(Code::CommandFailed), "Error: CommandFailed");
  EXPECT_EQ(GetErrorText(Code::ReplyToOtherCommand), "Error: Code 19");
}

TEST_F(TcpMockClientTest, RejectsRepliesThatAreNotItsOwn) {
  enum Step { Initialize, Open, List, Request };
  const struct {
    Step step;
    std::size_t offset;
    Bytes bytes;
    Code code;
  } cases[] = {
      {Initialize, 3, {'D'}, Code::InvalidSignature},
      {Initialize, 4, Bytes(16), Code::InvalidClientId},
      {Initialize, 20, Bytes(16), Code::InvalidServerId},
      {Open, 28, {2}, Code::InvalidRepliedCmd},
      {List, 0, {'X'}, Code::InvalidSignature},
      {List, 19, {0}, Code::InvalidServerId},
      {List, 20, {4, 0, 0, 0, 18}, Code::InvalidServerState},
      {List, 28, {9}, Code::ReplyToOtherCommand},
      {List, 28, {10}, Code::InvalidRepliedCmd},
      {Request, 28, {2}, Code::InvalidRepliedCmd},
  };
  for (const auto& test : cases) {
    TcpMockClient fresh(FakeMockServer::Address, server.Port());
    const std::function<Code()> steps[] = {
        [&] { return fresh.InitializeConnection(); }, [&] { return fresh.OpenSession(token); },
        [&] { return test.step == List ? fresh.GetDevices(records) : fresh.OpenDevice(device); },
        [&] { return fresh.SendDeviceRequest(TypeQuery, reply); }};
    for (int step = 0; step < test.step; ++step) {
      ASSERT_EQ(steps[step](), Code::Success);
    }
    server.EditNextReply([&](Bytes& bytes) { std::ranges::copy(test.bytes, bytes.begin() + test.offset); });
    EXPECT_EQ(steps[test.step](), test.code) << "step " << test.step << ", offset " << test.offset;
  }
}

TEST_F(TcpMockClientTest, ACountThatOverflows32BitsIsRefused) {
  OpenSession();
  // Times 181, this is 1 modulo 2^32.
  server.EditNextReply([](Bytes& bytes) { std::ranges::copy(Hex("9dedf810"), bytes.begin() + 32); });
  EXPECT_EQ(GetDevices(), Code::InvalidMessageBuffer);
  EXPECT_TRUE(records.empty());
}

TEST_F(TcpMockClientTest, ALateReplyDoesNotAnswerTheNextRequest) {
  OpenSession();
  ASSERT_EQ(client.OpenDevice(device), Code::Success);
  server.Misbehave({Fault::Late});
  EXPECT_EQ(Impatiently([&] { return client.SendDeviceRequest(Hex("07 00000001 78"), reply); }), Code::ReceiveFailed);
  server.ReleaseLateReply();

  EXPECT_EQ(client.SendDeviceRequest(TypeQuery, reply), Code::Success);
  EXPECT_EQ(reply, TypeReply);
  EXPECT_EQ(log.str(), "Poll timeout\n");
  EXPECT_EQ(server.ConnectionsAccepted(), 1);
}

// The copy comes while the next request waits, or before it is sent; either way it is not that request's answer.
TEST_F(TcpMockClientTest, AReplySentTwiceDoesNotAnswerTheNextRequest) {
  OpenSession();
  ASSERT_EQ(client.OpenDevice(device), Code::Success);
  for (const auto delay : {std::chrono::milliseconds(30), std::chrono::milliseconds(0)}) {
    server.RepeatAfter(delay);
    server.Misbehave({Fault::Twice});
    ASSERT_EQ(client.SendDeviceRequest(TypeQuery, reply), Code::Success);
    EXPECT_EQ(reply, TypeReply);
    const auto answers = [](ByteView body) { return SameOperation(ExistsQuery, body); };
    EXPECT_EQ(client.SendDeviceRequest(ExistsQuery, reply, answers), Code::Success);
    EXPECT_EQ(reply, ExistsReply) << delay.count() << " ms";
    EXPECT_EQ(server.FaultsLeft(), 0U);
  }
  EXPECT_EQ(server.ConnectionsAccepted(), 1);
}

// The session's replies tell their state and command: a success in another state, or for another command to the
// open device, answers an earlier request. With no device open, a reply for another command gives its own code.
TEST_F(TcpMockClientTest, ACopyOfASessionReplyAnswersNoLaterRequest) {
  OpenSession();
  const test::ScopedClockFactors fairlyPatient({.timeout = 2});  // A reply for another command is waited out.
  const std::function<Code()> exchanges[] = {
      [&] { return client.OpenDevice(device); }, [&] { return client.SendDeviceRequest(TypeQuery, reply); },
      [&] { return client.CloseDevice(); },      [&] { return GetDevices(); },
      [&] { return client.OpenDevice(device); }, [&] { return client.CloseDevice(); }};
  for (std::size_t twice = 0; twice < std::size(exchanges); ++twice) {
    std::vector<Fault> faults(twice, Fault::None);
    faults.push_back(Fault::Twice);
    server.Misbehave(faults);
    std::vector<Code> expected(std::size(exchanges), Code::Success);
    if (twice == 3) {
      expected[4] = Code::ReplyToOtherCommand;  // The device may be open, but the client cannot tell.
      expected[5] = Code::InvalidClientState;
    }
    for (std::size_t index = 0; index < std::size(exchanges); ++index) {
      EXPECT_EQ(exchanges[index](), expected[index]) << "copy of reply " << twice << ", exchange " << index;
    }
    EXPECT_EQ(reply, TypeReply);
    ASSERT_EQ(GetDevices(), Code::Success);
    EXPECT_EQ(records.size(), 1U);
  }
  EXPECT_FALSE(client.IsStranded() || client.IsSessionRefused());
  EXPECT_EQ(server.ConnectionsAccepted(), 1);
}

// The stray reply may come in the same piece as the request's own, or even in front of it.
TEST_F(TcpMockClientTest, AStrayReplyAheadOfTheRequestsOwnInOnePieceIsDropped) {
  OpenSession();
  ASSERT_EQ(client.OpenDevice(device), Code::Success);
  server.EditNextReply([](Bytes& bytes) {
    const Bytes stray = ByteWriter().Append(ByteView(bytes).first(32)).U32Le(TypeReply.size()).Append(TypeReply).Take();
    bytes.insert(bytes.begin(), stray.begin(), stray.end());
  });
  const auto answers = [](ByteView body) { return SameOperation(ExistsQuery, body); };
  EXPECT_EQ(client.SendDeviceRequest(ExistsQuery, reply, answers), Code::Success);
  EXPECT_EQ(reply, ExistsReply);
}

// After the request's time-out, the client waits once more for the reply, then gives up the connection and sends its
// next request on a new one. The server delivers the late reply there, while no request waits for it.
TEST_F(TcpMockClientTest, ALateReplyOnTheNewestConnectionIsDroppedBeforeTheNextRequest) {
  OpenSession();
  ASSERT_EQ(client.OpenDevice(device), Code::Success);
  server.Misbehave({Fault::LateOnNewest});
  EXPECT_EQ(Impatiently([&] { return client.SendDeviceRequest(TypeQuery, reply); }), Code::ReceiveFailed);
  EXPECT_EQ(Impatiently([&] { return client.SendDeviceRequest(BuildTypeQuery, reply); }), Code::Success);
  EXPECT_EQ(reply, BuildTypeReply);
  ASSERT_EQ(server.ConnectionsAccepted(), 2);

  server.ReleaseLateReply();
  while (server.RepliesOwed() != 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Of the same operation, so that only its arrival before the request tells it from the answer.
  EXPECT_EQ(client.SendDeviceRequest(BuildTypeQuery, reply), Code::Success);
  EXPECT_EQ(reply, BuildTypeReply);
  EXPECT_EQ(client.SendDeviceRequest(TypeQuery, reply), Code::Success);
  EXPECT_EQ(reply, TypeReply);
  EXPECT_EQ(server.ConnectionsAccepted(), 2);
}

TEST_F(TcpMockClientTest, ClosesADeviceWhoseOpeningWasConfirmedTooLate) {
  OpenSession();
  server.Misbehave({Fault::Late});
  EXPECT_EQ(Impatiently([&] { return client.OpenDevice(device); }), Code::ReceiveFailed);
  server.ReleaseLateReply();
  EXPECT_EQ(GetDevices(), Code::Success);
}

// The server did what was asked, but its answer never came: it then refuses the same again, in its new state or in
// ours.
TEST_F(TcpMockClientTest, GoesOnInTheServersStateAfterAnOpeningOrClosingWithoutAnswer) {
  for (const auto refusals : {FakeMockServer::Refusals::InClientsState, FakeMockServer::Refusals::InOwnState}) {
    server.SetRefusals(refusals);
    TcpMockClient fresh(FakeMockServer::Address, server.Port());
    ASSERT_EQ(fresh.InitializeConnection(), Code::Success);
    ASSERT_EQ(fresh.OpenSession(token), Code::Success);
    const auto lost = [&](const auto& call) {
      server.Misbehave({Fault::Lost});
      EXPECT_EQ(Impatiently(call), Code::ReceiveFailed);
    };
    const test::ScopedClockFactors fairlyPatient({.timeout = 2});  // Each lost answer is waited out.
    lost([&] { return fresh.OpenDevice(device); });
    EXPECT_EQ(fresh.GetDevices(records), Code::Success);
    ASSERT_EQ(fresh.OpenDevice(device), Code::Success);

    lost([&] { return fresh.CloseDevice(); });
    EXPECT_EQ(fresh.CloseDevice(), Code::Success);
    EXPECT_EQ(fresh.GetDevices(records), Code::Success);

    lost([&] { return fresh.OpenDevice(device); });
    EXPECT_EQ(fresh.OpenDevice(device), Code::Success);
    EXPECT_EQ(fresh.SendDeviceRequest(TypeQuery, reply), Code::Success);
    EXPECT_EQ(reply, TypeReply);
    lost([&] { return fresh.CloseDevice(); });
    EXPECT_EQ(fresh.GetDevices(records), Code::Success);
    EXPECT_FALSE(fresh.IsSessionRefused() || fresh.IsStranded());
  }
}

// A refusal by status tells which state the server is in only when we are unsure of it: after a lost answer to an
// opening, a refused listing means that the device is open; after the retry in that state is refused too, either
// state may be the server's, and the client tries both until a request succeeds.
TEST_F(TcpMockClientTest, KeepsTryingBothStatesUntilARequestSucceeds) {
  OpenSession();
  server.Misbehave({Fault::Lost});
  EXPECT_EQ(Impatiently([&] { return client.OpenDevice(device); }), Code::ReceiveFailed);
  const test::ScopedClockFactors fairlyPatient({.timeout = 2});
  server.Misbehave({Fault::Refuse, Fault::Refuse, Fault::Refuse});
  EXPECT_EQ(GetDevices(), Code::InvalidCommand);
  EXPECT_TRUE(client.IsStranded());
  EXPECT_FALSE(client.IsSessionRefused());

  EXPECT_EQ(GetDevices(), Code::Success);
  EXPECT_FALSE(client.IsStranded());
  ASSERT_EQ(client.OpenDevice(device), Code::Success);
  EXPECT_EQ(client.SendDeviceRequest(TypeQuery, reply), Code::Success);
}

// Without a lost answer, a refused closing means that the server keeps the device open: nothing else can be asked
// until a closing succeeds.
TEST_F(TcpMockClientTest, IsStrandedWhileTheServerRefusesToCloseItsDevice) {
  OpenSession();
  ASSERT_EQ(client.OpenDevice(device), Code::Success);
  server.MisbehaveOn(4, 0, {Fault::Refuse, Fault::Refuse});
  EXPECT_EQ(client.CloseDevice(), Code::CommandFailed);
  EXPECT_TRUE(client.IsStranded());
  EXPECT_EQ(GetDevices(), Code::InvalidClientState);
  EXPECT_TRUE(client.IsStranded());

  EXPECT_EQ(GetDevices(), Code::Success);
  EXPECT_FALSE(client.IsStranded());
}

// A garbled answer tells as little as none: the server may have opened the device.
// The server answered a request to the device and then closed the device by itself: it refuses the closing, and any
// request to the device before it, in its state or in ours.
TEST_F(TcpMockClientTest, GoesOnAfterTheServerClosedTheDeviceByItself) {
  for (const auto refusals : {FakeMockServer::Refusals::InClientsState, FakeMockServer::Refusals::InOwnState}) {
    server.SetRefusals(refusals);
    TcpMockClient fresh(FakeMockServer::Address, server.Port());
    ASSERT_EQ(fresh.InitializeConnection(), Code::Success);
    ASSERT_EQ(fresh.OpenSession(token), Code::Success);
    ASSERT_EQ(fresh.OpenDevice(device), Code::Success);
    server.Misbehave({Fault::Abandon});
    EXPECT_EQ(fresh.SendDeviceRequest(TypeQuery, reply), Code::Success);
    const test::ScopedClockFactors fairlyPatient({.timeout = 2});  // A refusal in the server's state is waited out.
    EXPECT_EQ(fresh.CloseDevice(), Code::Success);
    EXPECT_EQ(fresh.GetDevices(records), Code::Success);
    ASSERT_EQ(fresh.OpenDevice(device), Code::Success);

    // The same when the next request to the device finds it closed.
    server.Misbehave({Fault::Abandon});
    EXPECT_EQ(fresh.SendDeviceRequest(TypeQuery, reply), Code::Success);
    EXPECT_NE(fresh.SendDeviceRequest(TypeQuery, reply), Code::Success);
    EXPECT_EQ(fresh.CloseDevice(), Code::Success);
    EXPECT_EQ(fresh.GetDevices(records), Code::Success);
    ASSERT_EQ(fresh.OpenDevice(device), Code::Success);
    EXPECT_EQ(fresh.SendDeviceRequest(TypeQuery, reply), Code::Success);
    EXPECT_FALSE(fresh.IsSessionRefused() || fresh.IsStranded());
  }
}

// Once the server has closed the device for us, a refusal of the request itself is its answer to it, not a sign of
// a state that we cannot leave.
TEST_F(TcpMockClientTest, AnUnknownDeviceAfterALostOpeningLeavesTheSessionUsable) {
  OpenSession();
  server.Misbehave({Fault::Lost});
  EXPECT_EQ(Impatiently([&] { return client.OpenDevice(device); }), Code::ReceiveFailed);
  const test::ScopedClockFactors fairlyPatient({.timeout = 2});
  const Guid unknown = *StringToGuid("{0000ffff-0000-0000-0000-000000000000}");
  EXPECT_EQ(client.OpenDevice(unknown), Code::DeviceIdNotFound);
  EXPECT_FALSE(client.IsStranded());
  EXPECT_EQ(GetDevices(), Code::Success);
}

TEST_F(TcpMockClientTest, GoesOnAfterAnOpeningWhoseAnswerWasGarbled) {
  OpenSession();
  server.EditNextReply([](Bytes& bytes) { bytes.at(0) = 'X'; });
  EXPECT_EQ(client.OpenDevice(device), Code::InvalidSignature);

  const test::ScopedClockFactors fairlyPatient({.timeout = 2});  // The garbled answer and the refusal are waited out.
  EXPECT_EQ(GetDevices(), Code::Success);
  ASSERT_EQ(client.OpenDevice(device), Code::Success);
  EXPECT_EQ(client.SendDeviceRequest(TypeQuery, reply), Code::Success);
  EXPECT_EQ(reply, TypeReply);
}

TEST_F(TcpMockClientTest, KnowsWhenTheServerHasForgottenTheSession) {
  OpenSession();
  ASSERT_EQ(GetDevices(), Code::Success);
  server.Misbehave({Fault::Refuse});
  EXPECT_EQ(GetDevices(), Code::CommandFailed);
  EXPECT_FALSE(client.IsSessionRefused());

  server.Restart();
  EXPECT_NE(GetDevices(), Code::Success);
  EXPECT_NE(GetDevices(), Code::Success);
  EXPECT_TRUE(client.IsSessionRefused());
}

// A server that restarted may say so by another server id, by a state outside any session, or by the status
// InvalidSession. A refused command, or another state within the session, says nothing of the kind.
TEST_F(TcpMockClientTest, TakesEachWayOfSayingThatTheSessionIsGoneForARefusal) {
  const struct {
    std::size_t offset;
    Bytes bytes;
    bool refused;
  } replies[] = {{19, {0}, true}, {20, {1}, true}, {24, {14}, true}, {24, {18}, false}, {20, {4}, false}};
  for (const auto& test : replies) {
    TcpMockClient fresh(FakeMockServer::Address, server.Port());
    ASSERT_EQ(fresh.InitializeConnection(), Code::Success);
    ASSERT_EQ(fresh.OpenSession(token), Code::Success);
    server.EditNextReply([&](Bytes& bytes) { std::ranges::copy(test.bytes, bytes.begin() + test.offset); });
    EXPECT_NE(fresh.GetDevices(records), Code::Success);
    EXPECT_EQ(fresh.IsSessionRefused(), test.refused) << "offset " << test.offset;
  }
}

TEST_F(TcpMockClientTest, ReconnectsWhenAnOwedReplyNeverComes) {
  OpenSession();
  server.Misbehave({Fault::Silence});
  EXPECT_EQ(Impatiently([&] { return GetDevices(); }), Code::ReceiveFailed);
  const test::ScopedClockFactors fairlyPatient({.timeout = 10});
  EXPECT_EQ(GetDevices(), Code::Success);
  EXPECT_EQ(server.ConnectionsAccepted(), 2);
}

TEST_F(TcpMockClientTest, TheRestOfSomeGarbageDoesNotAnswerTheNextRequest) {
  OpenSession();
  const test::ScopedClockFactors fairlyPatient({.timeout = 10});
  server.Misbehave({Fault::Garbage});
  EXPECT_EQ(GetDevices(), Code::InvalidSignature);
  EXPECT_EQ(GetDevices(), Code::Success);
  EXPECT_EQ(records.size(), 1U);
}

TEST_F(TcpMockClientTest, CarriesItsSessionOverAHangUp) {
  OpenSession();
  ASSERT_EQ(client.OpenDevice(device), Code::Success);
  server.Misbehave({Fault::HangUp});
  EXPECT_EQ(client.SendDeviceRequest(TypeQuery, reply), Code::ReceiveFailed);
  EXPECT_FALSE(client.IsOpen());
  EXPECT_THAT(log.str(), HasSubstr(" hung up\nStopping client...\nClient stopped.\n"));

  EXPECT_EQ(client.SendDeviceRequest(TypeQuery, reply), Code::Success);
  EXPECT_THAT(log.str(), HasSubstr("IP address for " + server.Port() + "  IPv4: 127.0.0.1:" + server.Port() +
                                   "\nTCP Mock Client created on:" + server.Port() + " with socket: "));
}

// Looking for stray bytes before a request finds the reset, so the request goes on a new connection.
TEST_F(TcpMockClientTest, RecoversFromAResetBetweenRequests) {
  OpenSession();
  server.ResetConnections();
  EXPECT_EQ(GetDevices(), Code::Success);
  EXPECT_EQ(GetDevices(), Code::Success);
  EXPECT_EQ(server.ConnectionsAccepted(), 2);
}

TEST(DeviceRecord, TextsWithoutATerminatorEndWithTheRecord) {
  const DeviceRecord record = ParseDeviceRecord(Bytes(DeviceRecordSize, 'a'));
  EXPECT_EQ(record.typeName, std::string(164, 'a'));
  EXPECT_EQ(record.buildTypeName, std::string(132, 'a'));
}

}  // namespace
}  // namespace zelmar::utilities::socket_library
