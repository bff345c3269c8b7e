#include <gmock/gmock.h>

#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "Network/Physical/SocketConnectionMonitor.h"
#include "Protocol/Connection/Facade.h"
#include "Protocol/Mock/Mock.h"
#include "Protocol/Mock/SockChannelFacade.h"
#include "Protocol/Packet/UniConnectPacket.h"
#include "Utilities/ByteWriter.h"
#include "Utilities/Text.h"
#include "support/EventRecorder.h"
#include "support/Hex.h"
#include "support/Peers/FakeMockServer.h"
#include "support/Peers/FakeVexaHub.h"
#include "support/Services/ShortenedClock.h"

namespace zelmar::protocol::connection {
namespace {

using channel::ValueKind;
using device::ProductType;
using device::firmware::BuildType;
using network::physical::ConnectionState;
using test::FakeMockServer;
using test::Hex;
using testing::ElementsAre;
using testing::Key;
using utilities::Bytes;
using Fault = FakeMockServer::Fault;

class MockServerTest : public testing::Test {
 protected:
  bool Connect(const std::string& token = FakeMockServer::Token) {
    log.str("");
    return monitor.Connect({FakeMockServer::Address, server.Port(), token}, log);
  }

  // The facade of the device that was added last.
  std::shared_ptr<Facade> FindLast() {
    EXPECT_TRUE(monitor.IsConnected() || Connect());
    return MakeFacade(monitor.RefreshConnections().back());
  }

  std::shared_ptr<channel::Mock> Serve(const nlohmann::json& document) {
    server.AddDocument(document);
    return std::dynamic_pointer_cast<channel::Mock>(FindLast()->FindChannel("config"));
  }

  const test::ScopedClockFactors patient{{.timeout = 100}};
  FakeMockServer server;
  std::ostringstream log;
  network::physical::SocketConnectionMonitor monitor{{}, FakeMockServer::Address};
};

Bytes Frame(const std::string& head, std::string_view text, const std::string& data = "") {
  return utilities::ByteWriter().Append(Hex(head)).Append(text).Append(Hex(data)).Take();
}

TEST_F(MockServerTest, TellsHowFarConnectingGotWithoutShowingTheToken) {
  const std::string started = "Connection to server started and initialized.\n";
  const std::string stopped = "Stopping client...\nClient stopped.\n";

  EXPECT_FALSE(monitor.Connect({FakeMockServer::Address, "no-such-service", FakeMockServer::Token}, log));
  EXPECT_EQ(log.str(), "");

  server.Misbehave({Fault::Garbage});
  EXPECT_FALSE(Connect());
  EXPECT_EQ(log.str(),
            "Error: InvalidSignature\nConnection initialization message failed. Error: InvalidSignature\n" + stopped);

  EXPECT_FALSE(Connect("5ec2e701-0002-0003-0405-060708090a0b"));
  EXPECT_EQ(log.str(), started + "Invalid session token.\n" + stopped);

  EXPECT_FALSE(Connect("{00000000-0002-0003-0405-060708090a0b}"));
  EXPECT_EQ(log.str(), started + "Open session failed. Error: TokenNotFound\n" + stopped);
  EXPECT_FALSE(monitor.IsConnected());

  EXPECT_TRUE(Connect());
  EXPECT_TRUE(monitor.IsConnected());
  server.Misbehave({Fault::HangUp});
  monitor.RefreshConnections();
  EXPECT_FALSE(monitor.IsConnected());
  EXPECT_EQ(log.str(), started + "Session opened - token: \n\t{********-****-****-****-************}\n");
}

TEST_F(MockServerTest, FollowsTheServersDevicesAndTheManagedCameras) {
  const std::string bar = server.AddDocument({{"type", "qorb5"}});
  const std::string camera = server.AddDocument({{"type", "generic-uvc"}, {"state", {{"vid", 1133}, {"pid", 2245}}}});
  ASSERT_TRUE(Connect());
  test::EventRecorder<ConnectionState> events(monitor);
  const auto changes = [&] {
    std::vector<std::string> texts;
    for (const ConnectionState& event : events.Take()) {
      texts.push_back((event.connected ? "+" : "-") + utilities::WideToUtf8(event.connection->GetId()));
    }
    return texts;
  };

  monitor.AddManagedUvcProduct({2245, 1133});
  EXPECT_THAT(changes(), ElementsAre("+" + bar));
  monitor.AddManagedUvcProduct({1133, 2245});
  EXPECT_THAT(changes(), ElementsAre("+" + camera));

  server.Misbehave({Fault::HangUp});
  server.RemoveDevice(bar);
  monitor.Start();
  ASSERT_TRUE(events.WaitForCount(3));
  EXPECT_THAT(changes(), ElementsAre("-" + bar, "-" + camera, "+" + camera));
}

TEST_F(MockServerTest, TakesItsFactsFromTheDeviceRecord) {
  const struct {
    const char* type;
    const char* buildName;
    ProductType product;
    BuildType build;
  } cases[] = {
      {"qorb5", "release", ProductType::Qorb5, BuildType::Release},
      {"dual-qorb", "development", ProductType::Qorb7, BuildType::Development},
      {"qorb7s", "manufacturing", ProductType::Qorb9, BuildType::Manufacturing},
      {"visk8", "Release", ProductType::Visk8, BuildType::Unknown},
      {"VEXA_SystemHub", "", ProductType::VexaHub, BuildType::Unknown},
      {"my VEXA_AudioBar", "", ProductType::VexaBar, BuildType::Unknown},
      {"VEXA_MicPod 2", "", ProductType::VexaPod, BuildType::Unknown},
      {"qorb77", "", ProductType::Unknown, BuildType::Unknown},
  };
  bool usb = false;
  for (const auto& [type, buildName, product, build] : cases) {
    usb = !usb;
    server.AddDocument({{"type", type}, {"buildType", buildName}}, usb);
    const auto facade = FindLast();
    EXPECT_EQ(facade->GetProductType(), product) << type;
    EXPECT_EQ(facade->GetFirmwareBuildType(), build) << type;
    EXPECT_EQ(facade->IsUsbConnected(), usb) << type;
    EXPECT_THAT(facade->GetChannels(),
                ElementsAre(Key("config"), Key("fw-file"), Key("fw-load"), Key("fw-version"), Key("uniconnect")));
  }
}

TEST_F(MockServerTest, SendsEachOperationInItsFrame) {
  const auto mock = Serve({{"type", "qorb5"}});
  mock->Restart();
  ASSERT_TRUE(mock->Open());
  // The last stores are refused, since "a" holds a number by then.
  const auto refused = [](const auto& store) { EXPECT_THROW(store(), channel::MockServerFailure); };
  mock->GetString({"", ""});
  mock->HasDynamicProperty("a");
  mock->HasDefaultDynamicProperty("a");
  mock->GetDynamicPropertyValue("a");
  mock->GetString({"a", "", "b"});
  mock->GetInt({"", "a"});
  mock->GetUInt64({"a", ""});
  mock->Exists({"a"});
  mock->DefaultExists({"a"});
  mock->SubscribeInputAudioStream(Bytes{1, 20});
  mock->SubscribeOutputAudioStream(7, {1, 2, 48000});
  mock->GetAudioStreamFrames(12);
  mock->ResetToDefaults();
  mock->ResetToDefault({"a"});
  mock->SetString({"a"}, "xy");
  mock->SetInt({"a"}, -2);
  mock->SetInt64({"a"}, 258);
  mock->ResetMatchingToDefault({"a"}, "x");
  refused([&] { mock->SetArrayElementValue({"a", "b"}, "k", 3, {"v"}, "x"); });
  refused([&] { mock->SetArrayElementValue({"a"}, "", 3, {}, ""); });
  mock->UnsubscribeAudioStream(12);

  const std::vector<Bytes> expected{
      Frame("28 00000000 00000000", ""),
      Frame("01 00000001", "a"),
      Frame("02 00000001", "a"),
      Frame("03 00000001", "a"),
      Frame("04 00000003", "a\\b"),
      Frame("05 00000001", "a"),
      Frame("06 00000001", "a"),
      Frame("07 00000001", "a"),
      Frame("08 00000001", "a"),
      Frame("09 00000005", "1 20 "),
      Frame("0a 0000000b", "7/1/2/48000"),
      Frame("0b 00000002", "12"),
      Frame("21 00000000 00000000", ""),
      Frame("22 00000001 00000000", "a"),
      Frame("23 00000001 00000002", "axy"),
      Frame("24 00000001 00000004", "a", "feffffff"),
      Frame("25 00000001 00000008", "a", "0201000000000000"),
      Frame("26 00000001 00000001", "ax"),
      Frame("27 0000000a 00000001", "a\\b\\k[3]\\vx"),
      Frame("27 00000001 00000000", "a"),
      Frame("29 00000002 00000000", "12"),
  };
  EXPECT_EQ(server.DeviceRequests(), expected);
}

TEST_F(MockServerTest, DecodesResultsAndFailsWhatTheServerDidNotDo) {
  const std::string id = server.AddDocument({{"name", "bar"}, {"state", {{"gain", -300}}}});
  const auto mock = std::dynamic_pointer_cast<channel::Mock>(FindLast()->FindChannel("config"));
  ASSERT_TRUE(mock->Open());
  EXPECT_EQ(mock->GetString({"name"}), "bar");
  EXPECT_EQ(mock->GetInt({"state", "gain"}), -300);
  EXPECT_EQ(mock->Exists({"state"}), ValueKind::Object);
  EXPECT_EQ(mock->Exists({"state", "none"}), ValueKind::Absent);
  EXPECT_EQ(mock->GetString({"state", "none"}), "");
  EXPECT_TRUE(mock->SetInt64({"state", "big"}, 1LL << 40));
  EXPECT_EQ(mock->GetUInt64({"state", "big"}), 1ULL << 40);
  EXPECT_FALSE(mock->ResetToDefault({"state", "nowhere"}));  // The defaults have nothing to copy.

  server.Script(5, Hex("05 00 00000003 2c0100"));
  EXPECT_EQ(mock->GetInt({"state", "gain"}), 0);
  server.Script(11, Hex("0b 00 00000000"));
  EXPECT_EQ(mock->GetAudioStreamFrames(1), nullptr);
  server.Script(11, Hex("0b 00 00000001 aa"));
  EXPECT_THAT(mock->GetAudioStreamFrames(1), testing::Pointee(Hex("aa")));
  server.Script(7, Hex("07 86 00000001 01"));
  EXPECT_THROW(mock->Exists({"state"}), channel::MockServerFailure);
  EXPECT_THROW(mock->SetInt({"name", "inside"}, 1), channel::MockServerFailure);

  const struct {
    Fault fault;
    const char* trigger;
  } failures[] = {{Fault::Refuse, "name"},  {Fault::Decline, "name"}, {Fault::Lost, "name"},
                  {Fault::Garbage, "name"}, {Fault::Cut, "name"},     {Fault::Refuse, "state"}};
  for (const auto& [fault, trigger] : failures) {
    const test::ScopedClockFactors impatient({});
    server.Misbehave({fault}, trigger);
    ASSERT_TRUE(mock->Open());
    if (std::string_view(trigger) == "name") {
      EXPECT_THROW(mock->GetString({"name"}), channel::MockServerFailure) << static_cast<int>(fault);
    } else {
      EXPECT_THROW(mock->ResetToDefault({"state"}), channel::MockServerFailure);
    }
    EXPECT_EQ(server.FaultsLeft(), 0U);
  }
  ASSERT_TRUE(mock->Open());
  EXPECT_EQ(mock->GetString({"name"}), "bar");

  server.RemoveDevice(id);
  EXPECT_THROW(mock->GetString({"name"}), channel::MockServerFailure);
}

TEST_F(MockServerTest, OneDeviceIsOpenAtATime) {
  const auto first = Serve({{"name", "first"}});
  const auto second = Serve({{"name", "second"}});
  EXPECT_TRUE(first->Close(false));
  ASSERT_TRUE(first->Open());
  EXPECT_TRUE(first->Open());

  EXPECT_FALSE(second->Open());
  EXPECT_THROW(second->GetString({"name"}), channel::MockServerFailure);
  second->Restart();
  EXPECT_TRUE(server.DeviceRequests().empty());
}

TEST_F(MockServerTest, AClosingThatFailedBlocksNoDevice) {
  const auto first = Serve({{"name", "first"}});
  const auto second = Serve({{"name", "second"}});
  ASSERT_TRUE(first->Open());
  server.Misbehave({Fault::HangUp});
  EXPECT_FALSE(first->Close(false));

  EXPECT_TRUE(second->Open() && second->Close(false));
  EXPECT_TRUE(first->Open());
  EXPECT_EQ(first->GetString({"name"}), "first");
}

// So that a new session may take its place, as it does that of a session that the server refused.
TEST_F(MockServerTest, ASessionThatTheServerKeepsInAStateWeCannotLeaveCountsAsNotConnected) {
  const auto mock = Serve({{"name", "first"}});
  ASSERT_TRUE(mock->Open());
  server.MisbehaveOn(4, 0, {Fault::Refuse});
  EXPECT_FALSE(mock->Close(false));
  EXPECT_FALSE(monitor.IsConnected());

  ASSERT_TRUE(Connect());
  EXPECT_TRUE(monitor.IsConnected());
  const auto next = std::dynamic_pointer_cast<channel::Mock>(FindLast()->FindChannel("config"));
  ASSERT_TRUE(next->Open());
  EXPECT_EQ(next->GetString({"name"}), "first");
  EXPECT_TRUE(next->Close(false));
}

TEST_F(MockServerTest, RequestsToSeveralDevicesNeverInterleaveWithEachOtherOrWithScans) {
  const auto ask = [](const std::shared_ptr<channel::Facade>& channel, const std::string& serialNumber) {
    channel->SetName("uniconnect");
    const auto request = std::make_shared<uni_connect::Packet>(
        uni_connect::Header{.sequence = 2}, Message{.function = 2, .getSet = GetSet::Get, .name = "serial_number"});
    for (int round = 0; round < 20; ++round) {
      const channel::ExchangeLock lock(*channel);
      ASSERT_TRUE(channel->Write(request));
      ASSERT_EQ(utilities::AsText(request->ParseReply(channel->Read()).value), serialNumber);
    }
  };
  std::vector<std::jthread> askers;
  for (int count = 0; count < 2; ++count) {
    const std::string id = server.AddDevice("VEXA_SystemHub");
    askers.emplace_back(ask, FindLast()->FindChannel("uniconnect"),
                        server.Document(id).at("serialNumber").get<std::string>());
  }
  for (int scan = 0; scan < 20; ++scan) {
    EXPECT_EQ(monitor.RefreshConnections().size(), 2U);
  }
}

TEST_F(MockServerTest, TakesEventsFromAnyAddress) {
  const test::FakeVexaHub subnetOwner;
  network::physical::SocketConnectionMonitor bound({}, subnetOwner.HostAddress());
  server.AddDocument({{"type", "VEXA_SystemHub"}});
  ASSERT_TRUE(bound.Connect({FakeMockServer::Address, server.Port(), FakeMockServer::Token}, log));
  const auto events = MakeFacade(bound.RefreshConnections().at(0))->OpenPushEventChannel(5000);
  ASSERT_TRUE(events);

  test::LoopbackSocket::BindUdp()->SendTo(test::UcpEvent(1, 2, {3}), {subnetOwner.HostAddress(), 5000});
  const PacketPtr event = events->Read();
  ASSERT_TRUE(event);
  EXPECT_EQ(event->frame, test::UcpEvent(1, 2, {3}));
}

}  // namespace
}  // namespace zelmar::protocol::connection
