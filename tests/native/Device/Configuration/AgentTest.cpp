#include <gmock/gmock.h>

#include <set>
#include <sstream>
#include <thread>

#include "Device/Configuration/Command.h"
#include "Utilities/Logging/TraceAgent.h"
#include "native/Device/Configuration/ScriptedDevice.h"
#include "support/Eventually.h"
#include "support/Hex.h"
#include "support/Services/ShortenedClock.h"

namespace zelmar::device::configuration {
namespace {

using namespace std::chrono_literals;
using namespace test;
using network::transport::ChannelType;
using testing::ElementsAre;
using utilities::Bytes;
using utilities::logging::TraceAgent;

const DeviceKind Bar{ProductType::Qorb5};
const DeviceKind Hub{ProductType::VexaHub};

void EncodeEveryByte(Command& command) {
  for (const int value : command.Values()) {
    command.payload.U8(command::LowByte(value));
  }
}

constexpr Property Plain{
    .family = {"plain", "room_dimensions", "presentation_mode", "presentation_mode_enabled_state"},
    .access = ReadWrite,
    .range = {-1, 100},
    .texts = {{200, "Off"}},
    .products = {{Qorb5 | VexaHub, {5, 5, 5}, Between({1, 2, 3}, {10, 0, 0})}},
    .minUcpApiVersion = 2,
};
constexpr Property Routed{
    .name = "routed", .access = ReadWrite, .products = {{VexaHub, {4, 1}}}, .hidden = true, .routed = true};
constexpr Property Wrapped{.name = "wrapped",
                           .access = WriteOnly,
                           .range = {1, 2},
                           .products = {{VexaHub, {4, 1}}},
                           .prepare = [](Command& command) { command.wrapTarget = 3; },
                           .encode = EncodeEveryByte};
constexpr Property Pushed{
    .name = "pushed", .access = ReadOnly, .range = {0, 9}, .products = {{VexaHub, {6, 7}}}, .pushCapable = true};
constexpr Property Addressed{.name = "addressed",
                             .access = ReadOnly,
                             .products = {{Qorb5, {1, 2, 3}}},
                             .firstRetryDelay = 1h,
                             .prepare = [](Command& command) { command.payload.U8(4); }};
constexpr Property Unlisted{.name = "unlisted",
                            .access = ReadOnly,
                            .products = {{VexaHub, {6, 8}}},
                            .pushCapable = true,
                            .prepare = [](Command& command) { command.listed = false; }};

class AgentTest : public testing::Test {
 protected:
  AgentTest() { Register(registry, {&Plain, &Routed, &Wrapped, &Pushed, &Addressed, &Unlisted}); }

  static std::vector<int> Sequences(const ScriptedDevice& device) {
    std::vector<int> sequences;
    for (const WireRequest& request : device.Requests()) {
      sequences.push_back(request.sequence);
    }
    return sequences;
  }

  command::CommandRegistry registry;
};

TEST_F(AgentTest, SendsExactConfigurationPackets) {
  ScriptedDevice device(Bar, registry);
  device.EchoSetsAndAnswerWith({200});
  const ResponsePtr read = device.agent.Invoke("plain");
  EXPECT_EQ(std::tie(read->code, read->message, read->integer, read->text), std::tuple(200, "success", 200, "Off"));
  EXPECT_TRUE(device.agent.InvokeWithValues("plain", {42, 7})->Ok());
  EXPECT_THAT(device.channel->Requests(),
              ElementsAre(Hex("017f010505 8792 05053f 8122"), Hex("0100010506 52cb 05053d2a a681")));
}

TEST_F(AgentTest, SendsExactPlainRoutedAndWrappedUcpFrames) {
  ScriptedDevice device(Hub, registry);
  device.AnswerWith({1});
  device.agent.InvokeWithValues("plain", {42});
  device.agent.Invoke("routed");
  device.agent.InvokeWithValues("wrapped", {9});
  EXPECT_THAT(device.channel->Requests(),
              ElementsAre(Hex("cc 00 02 00 01 06 01 1001 0505 2a"), Hex("cc 00 03 00 05 0a 01 5000 0401 9209000000"),
                          Hex("cc 00 04 00 01 0b 01 1006 0909 03 0001 0401 09")));
}

TEST_F(AgentTest, RefusesWithoutSending) {
  const std::string prefix = "UnsupportedCommandException: ";
  const std::string unsupported =
      prefix + "this firmware build does not support the function you are attempting to call.";
  const struct {
    DeviceKind device;
    std::string name;
    std::vector<int> values;
    int code;
    std::string message;
  } cases[] = {
      {Bar, "Plain", {}, 418, "Plain is not a command name that has been registered with the Zelmar Device SDK."},
      {Bar,
       std::string("plain\0x", 7),
       {},
       418,
       "plain\\u0000x is not a command name that has been registered with the Zelmar Device SDK."},
      {{ProductType::Qorb7}, "plain", {}, 418, unsupported},
      {{ProductType::Qorb5, {1, 2, 2}}, "plain", {}, 418, unsupported},
      {{ProductType::Qorb5, {10, 0, 0}}, "plain", {}, 418, unsupported},
      {{ProductType::Qorb5, {101, 2, 2}}, "plain", {}, 418, unsupported},
      {{.product = ProductType::Qorb5, .build = firmware::BuildType::Manufacturing}, "plain", {}, 418, unsupported},
      {{.product = ProductType::VexaHub, .apiCompatVersion = 0x20001},
       "plain",
       {},
       418,
       prefix + "the device's UCP API version is not compatible with this command."},
      {Hub, "pushed", {1}, 418, prefix + "this command is read only."},
      {Hub, "wrapped", {}, 418, prefix + "this command is write only."},
      {Bar, "plain", {101}, 417, "BoundedValueException: !(-1<=101<=100)"},
      {Bar, "plain", {456}, 417, "BoundedValueException: !(-1<=456<=100)"},  // Its low byte has a name.
      {Bar, "foreign", {}, 418, ""},
  };
  registry.Register("foreign", [](const command::CommandArgs&) -> std::unique_ptr<command::Command> { throw 42; });
  for (const auto& each : cases) {
    ScriptedDevice device(each.device, registry);
    const ResponsePtr response = device.agent.InvokeWithValues(each.name, each.values);
    EXPECT_EQ(response->code, each.code);
    EXPECT_EQ(response->message, each.message);
    EXPECT_EQ(response->detail, "Command: " + each.name);
    EXPECT_TRUE(device.channel->Requests().empty());
  }
}

TEST_F(AgentTest, AcceptsTheEdgesOfWhatIsSupported) {
  for (const DeviceKind& kind : {DeviceKind{ProductType::Qorb5, {1, 2, 3}}, DeviceKind{ProductType::Qorb5, {101, 2, 3}},
                                 DeviceKind{.product = ProductType::VexaHub, .apiCompatVersion = 0x00001},
                                 DeviceKind{.product = ProductType::VexaHub, .apiCompatVersion = 0x10002}}) {
    ScriptedDevice device(kind, registry);
    device.EchoSetsAndAnswerWith({});
    EXPECT_EQ(device.agent.InvokeWithValues("plain", {200})->text, "Off");
  }
}

TEST_F(AgentTest, ASilentDeviceGetsSixSendsOfFiveReads) {
  ScriptedDevice device(Bar, registry);
  const PauseRecorder recorder;
  const ResponsePtr response = device.agent.Invoke("plain");
  EXPECT_EQ(std::tie(response->code, response->message, response->detail),
            std::tuple(424, "ErrorVoidReply", "The device returned a zero-filled buffer."));
  EXPECT_THAT(Sequences(device), ElementsAre(127, 0, 1, 2, 3, 4));
  const auto pauses = recorder.Pauses();
  ASSERT_EQ(pauses.size(), 30U);
  EXPECT_THAT(std::span(pauses).first(6), ElementsAre(1ms, 2ms, 4ms, 8ms, 16ms, 1ms));
}

TEST_F(AgentTest, SkipsStaleRepliesAndReportsTheFirstFailure) {
  ScriptedDevice device(Bar, registry);
  bool refuse = false;
  device.channel->Answer([&](const Bytes& frame) {
    const WireRequest request = DecodeRequest(frame).value();
    WireRequest stale = request;
    stale.sequence ^= 1;
    return std::vector{ValueReply(stale, {1}), refuse ? ErrorReply(request, 0x80) : ValueReply(request, {2})};
  });
  const ResponsePtr good = device.agent.Invoke("plain");
  EXPECT_EQ(std::tie(good->integer, good->detail), std::tuple(2, ""));

  refuse = true;
  EXPECT_EQ(device.agent.Invoke("plain")->status, "ErrorSequenceNumber");
  EXPECT_EQ(device.channel->ReadCount(), 2 + 6 * 2);
}

TEST_F(AgentTest, AFailingChannelIsATransportErrorAndIsLeftUnlocked) {
  using Step = ScriptedChannel::Step;
  for (const Step step : {Step::Lock, Step::Write, Step::Read}) {
    ScriptedDevice device(Bar, registry);
    device.channel->ThrowOn(step, std::make_exception_ptr(42));
    EXPECT_EQ(device.agent.Invoke("plain")->status, "ErrorTransport");
    EXPECT_FALSE(device.channel->IsLocked());
  }
  ScriptedDevice device(Bar, registry);
  device.channel->RefuseWrites();
  EXPECT_EQ(device.agent.Invoke("plain")->status, "ErrorTransport");
  EXPECT_EQ(device.channel->ReadCount(), 0);
}

TEST_F(AgentTest, DoesNotSendAPayloadThatTheLengthFieldCannotHold) {
  ScriptedDevice device(Hub, registry);
  device.AnswerWith({1});
  EXPECT_EQ(device.agent.InvokeWithValues("wrapped", std::vector(4091, 1))->status, "ErrorPacketSize");
  EXPECT_TRUE(device.channel->Requests().empty());
  EXPECT_TRUE(device.agent.InvokeWithValues("wrapped", std::vector(4090, 1))->Ok());
}

TEST_F(AgentTest, OnlyADeviceFileIsSentAGetWithAPayloadAsAGet) {
  const ScopedClockFactors instant({.pause = 0});
  for (const ChannelType transport : {ChannelType::Hid, ChannelType::File}) {
    ScriptedDevice device({.product = ProductType::Qorb5, .transport = transport}, registry);
    device.AnswerWith({4});
    device.agent.Invoke("addressed");
    EXPECT_EQ(device.Requests().at(0).isSet, transport == ChannelType::Hid);
  }
}

TEST_F(AgentTest, SilenceAfterRoomDimensionsIsWaitedOutAndNotResent) {
  ScriptedDevice device(Bar, registry);
  const PauseRecorder recorder;
  const ResponsePtr response = device.agent.InvokeWithValues("room_dimensions", {1});
  EXPECT_EQ(std::tie(response->code, response->message), std::tuple(424, "success"));
  EXPECT_EQ(device.channel->Requests().size(), 1U);
  EXPECT_EQ(recorder.Count(4500ms), 1U);
}

TEST_F(AgentTest, NoOtherCallerReachesABarThatIsChangingItsRoom) {
  ScriptedDevice device(Bar, registry);
  const PauseRecorder recorder;
  std::jthread other;
  device.channel->AnswerValues([&](const WireRequest& request) -> std::optional<Bytes> {
    if (!request.isSet) {
      EXPECT_EQ(recorder.Count(4500ms), 1U);
      return Bytes{1};
    }
    const auto context = TraceAgent::Instance().GetContext();
    other = std::jthread([&] { EXPECT_TRUE(device.agent.Invoke("plain")->Ok()); });
    EXPECT_TRUE(Eventually([&] { return TraceAgent::Instance().GetContext() != context; }));  // Its command is made.
    return std::nullopt;
  });
  device.agent.InvokeWithValues("room_dimensions", {1});
}

TEST_F(AgentTest, TraceEntriesTellHowFarARequestHasCome) {
  ScriptedDevice device(Bar, registry);
  std::vector<std::string> contexts;
  device.channel->AnswerValues([&](const WireRequest&) {
    std::ostringstream text;
    TraceAgent::Instance().GetContext()->Clone()->Describe(text);
    contexts.push_back(text.str());
    return contexts.size() == 2 ? std::optional(Bytes{1}) : std::nullopt;
  });
  device.agent.Invoke("plain");
  EXPECT_THAT(contexts, ElementsAre("Ctx:Cmd-flags: 10100 S:127 A:0 R:0", "Ctx:Cmd-flags: 10100 S:0 A:1 R:0"));
  EXPECT_EQ(TraceAgent::Instance().GetContext(), nullptr);
}

TEST_F(AgentTest, PresentationModeIsWrittenOnlyWhileItIsEnabled) {
  ScriptedDevice device(Bar, registry);
  device.EchoSetsAndAnswerWith({1});
  const auto write = [&] { return device.agent.InvokeWithValues("presentation_mode", {1}); };
  EXPECT_TRUE(device.agent.Invoke("presentation_mode")->Ok());
  EXPECT_EQ(write()->message, "Invalid command context: presentation_mode_enabled_state = 2147483647");
  device.agent.Invoke("presentation_mode_enabled_state");
  EXPECT_TRUE(write()->Ok());
  device.agent.InvokeWithValues("presentation_mode_enabled_state", {0});
  EXPECT_EQ(write()->status, "ErrorInvalidCmdContext");
}

TEST_F(AgentTest, ConcurrentCallersGetTheirOwnSequenceAndReply) {
  constexpr int Callers = 4;
  constexpr int RequestsEach = 64;
  ScriptedDevice device(Hub, registry);
  device.EchoSetsAndAnswerWith({});
  {
    std::vector<std::jthread> callers;
    for (int caller = 0; caller < Callers; ++caller) {
      callers.emplace_back([&device, caller] {
        for (int i = 0; i < RequestsEach; ++i) {
          EXPECT_EQ(device.agent.InvokeWithValues("plain", {caller})->integer, caller);
        }
      });
    }
  }
  const std::vector<int> sequences = Sequences(device);
  const std::set<int> distinct(sequences.begin(), sequences.end());
  EXPECT_EQ(distinct.size(), 254U);
  EXPECT_EQ(*distinct.begin(), 2);
}

TEST_F(AgentTest, ShutdownWakesARunningRequestAndAnswersLaterOnes) {
  ScriptedDevice device(Bar, registry);
  const ScopedClockFactors unshortened({.pause = 1});
  std::jthread caller([&] { EXPECT_EQ(device.agent.Invoke("addressed")->status, "ErrorVoidReply"); });
  ASSERT_TRUE(Eventually([&] { return !device.channel->Requests().empty(); }));
  device.agent.Shutdown();
  caller.join();
  EXPECT_EQ(device.agent.Invoke("plain")->status, "ErrorNoActiveConnection");
  EXPECT_EQ(device.channel->Requests().size(), 1U);
}

TEST_F(AgentTest, PrefersUcpOnAnyLinkToConfigurationPackets) {
  ScriptedDevice device(Bar, registry);
  const auto udp = std::make_shared<ScriptedChannel>("uniconnect");
  const auto usb = std::make_shared<ScriptedChannel>("uniconnect");
  EXPECT_EQ(device.agent.GetProtocols().front(), "hid-ucp");
  device.agent.AddChannel("udp-ucp", udp);
  device.agent.AddChannel("hid-ucp", usb);
  device.agent.RemoveChannel("hid-ucp", "config");
  EXPECT_EQ(device.agent.FindCommandChannel(), usb);
  device.agent.RemoveChannel("hid-ucp", "uniconnect");
  EXPECT_EQ(device.agent.FindCommandChannel(), udp);
  device.agent.SetChannels({{"unlisted", usb}});
  EXPECT_EQ(device.agent.Invoke("plain")->status, "ErrorUCPChannelNotFound");
}

TEST_F(AgentTest, TheCatalogueListsWhatTheDeviceSupportsWithoutAskingIt) {
  ScriptedDevice device(Hub, registry);
  const command::CommandCatalogue catalogue = device.agent.LoadCommands();
  const auto facts = [&](std::string_view name) {
    const command::CommandDescriptor& entry = *catalogue.Find(name);
    return std::tuple(entry.min, entry.max, entry.step, entry.readable, entry.writable);
  };
  EXPECT_EQ(facts("plain"), std::tuple(-1, 100, 1, true, true));
  EXPECT_EQ(facts("pushed"), std::tuple(0, 0, 0, true, false));
  EXPECT_EQ(facts("wrapped"), std::tuple(1, 2, 1, false, true));
  EXPECT_FALSE(catalogue.HasCommand("routed"));
  EXPECT_FALSE(catalogue.HasCommand("addressed"));
  EXPECT_FALSE(catalogue.HasCommand("unlisted"));
  EXPECT_TRUE(device.channel->Requests().empty());

  ASSERT_EQ(catalogue.pushCommands.size(), 1U);
  EXPECT_NE(device.agent.CreatePushCommand("pushed", 6, 7), nullptr);
  EXPECT_EQ(device.agent.CreatePushCommand("pushed", 6, 8), nullptr);
  EXPECT_EQ(device.agent.CreatePushCommand("plain", 5, 5), nullptr);
}

}  // namespace
}  // namespace zelmar::device::configuration
