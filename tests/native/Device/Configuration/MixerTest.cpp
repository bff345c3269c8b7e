/*
 * Drives the mixer_cfg command against a scripted hub and checks who receives its answer. A caller
 * hands over a promise along with its JSON text; the answer may arrive directly on the channel or
 * later as a push, and the one claimed for the caller fulfils the promise. On a decoded push,
 * pushEvent is false when a waiting caller took it and true when nobody was waiting. The fixture
 * holds both the promise and its future, so a test can see whether the caller has been released.
 */
#include "Device/Configuration/Mixer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <nlohmann/json.hpp>

#include "Device/BuiltInCommands.h"
#include "native/Device/Configuration/ScriptedDevice.h"
#include "support/Hex.h"
#include "support/Services/OutputCapture.h"

namespace zelmar::test {
namespace {

using device::command::ResponsePtr;
using device::configuration::WithdrawMixerReply;

// The bytes are what `protoc --encode` makes of these messages.
constexpr std::string_view MuteJson =
    R"({"op": "SET", "qry_AudioProfile": {"endpoint_name": "aux_in_1", "audience_mute": 1},)"
    R"( "update_mask": "audience_mute"})";
constexpr std::string_view MuteBytes = "08011a0d0a086175785f696e5f31f00201a2060f0a0d61756469656e63655f6d757465";
constexpr std::string_view AnswerBytes = "2203f00201";  // profile { audience_mute: 1 }

class Mixer : public testing::Test {
 protected:
  // WithdrawMixerReply is given the promise but no agent, so the record of who waits lies outside
  // this fixture. A reply left waiting here could claim a push in a later test.
  ~Mixer() override { WithdrawMixerReply(reply); }

  ResponsePtr Send(std::string_view json) { return hub.agent.Execute("mixer_cfg", {json.begin(), json.end()}, reply); }

  // Decodes the bytes with a push command and bypasses the channel, so Requests() does not grow.
  ResponsePtr Push(std::string_view bytes) const {
    ResponsePtr response = device::command::MakeResponse("Success");
    response->payload = Hex(bytes);
    hub.agent.CreatePushCommand("mixer_cfg", 2, 12)->DecodeResponse(*response);
    return response;
  }

  // A zero timeout polls without blocking and leaves the value in the future.
  bool IsAnswered() const { return answer.wait_for(std::chrono::seconds{0}) == std::future_status::ready; }

  ScriptedDevice hub{{device::ProductType::VexaHub}};
  device::command::ReplyText reply = std::make_shared<std::promise<std::string>>();
  // Taken from reply, which must therefore be declared first. A promise gives out its future only
  // once.
  std::future<std::string> answer = reply->get_future();
};

TEST_F(Mixer, ConvertsTheRequestAndADirectAnswer) {
  hub.AnswerWith(Hex(AnswerBytes));
  const ResponsePtr response = Send(MuteJson);
  EXPECT_EQ(hub.Requests().at(0).payload, Hex(MuteBytes));
  EXPECT_FALSE(response->pushEvent);
  ASSERT_TRUE(IsAnswered());
  const std::string text = answer.get();
  EXPECT_EQ(response->text, "MixerCfgResponse: " + text);
  const auto json = nlohmann::json::parse(text);
  // The answer sets nothing but audience_mute; the other keys appear because unset fields are
  // printed with their defaults.
  EXPECT_EQ(json.at("success"), false);
  EXPECT_EQ(json.at("error_Message"), "");
  EXPECT_EQ(json.at("profile").at("audience_mute"), 1);
  EXPECT_EQ(json.at("profile").at("automixer"), "INVALID");

  // Calling set_value on a promise that already holds a value throws, and the command has to get
  // past that.
  EXPECT_TRUE(Send(MuteJson)->Ok()) << "A resend brings the promise that has already been kept.";
}

TEST_F(Mixer, OnlyTheFirstPushedAnswerGoesToTheCaller) {
  // An empty answer merely acknowledges the request, so the caller goes on waiting for a push.
  hub.AnswerWith({});
  EXPECT_EQ(Send("{}")->text, "{}");
  EXPECT_FALSE(IsAnswered());
  // Withdrawal goes by the promise itself: a stranger's promise leaves our caller waiting, and the
  // next push is still claimed.
  WithdrawMixerReply(std::make_shared<std::promise<std::string>>());
  EXPECT_FALSE(Push(AnswerBytes)->pushEvent);
  EXPECT_TRUE(IsAnswered());
  EXPECT_TRUE(Push(AnswerBytes)->pushEvent);
}

// It answers an older request: one that has given up, or whoever wrote "mixer_cfg" directly.
TEST_F(Mixer, AnAnswerThatComesBeforeTheRequestGoesOutIsNotItsAnswer) {
  hub.AnswerWith({});
  // Create registers no waiter; that happens in Execute, so a push between the two stays an event.
  const auto request = device::BuiltInCommands().Create("mixer_cfg", {.firmware = hub.agent.GetFirmware(),
                                                                      .channel = hub.channel,
                                                                      .replyText = reply,
                                                                      .values = {MuteJson.begin(), MuteJson.end()}});
  EXPECT_TRUE(Push(AnswerBytes)->pushEvent);
  EXPECT_FALSE(IsAnswered());

  EXPECT_TRUE(request->Execute()->Ok());
  EXPECT_FALSE(Push(AnswerBytes)->pushEvent);
  EXPECT_TRUE(IsAnswered());
}

TEST_F(Mixer, AnUnreadableAnswerReleasesTheCallerWithNoText) {
  const OutputCapture output;
  hub.AnswerWith({0xff});
  // The text is the same as after an empty acknowledgement, but here the promise is fulfilled, so
  // the caller does not wait for a push.
  EXPECT_EQ(Send(MuteJson)->text, "{}");
  ASSERT_TRUE(IsAnswered());
  EXPECT_EQ(answer.get(), "");
  EXPECT_TRUE(output.Contains("Failed to parse protobuf string."));
}

TEST_F(Mixer, NobodyWaitsAfterARefusalOrAWithdrawal) {
  const OutputCapture output;
  for (const std::string_view json : {"{", R"({"op":)", R"({"volume": 1})"}) {
    EXPECT_EQ(Send(json)->message,
              "UnsupportedCommandException: this function requires a json string as its argument. ");
  }
  EXPECT_TRUE(output.Contains("Failed to parse JSON: "));
  // The refusals come before anything is sent, and the push below shows that they left no waiter
  // behind.
  EXPECT_TRUE(hub.Requests().empty());
  EXPECT_TRUE(Push(AnswerBytes)->pushEvent);

  hub.AnswerWith({});
  Send(MuteJson);
  WithdrawMixerReply(reply);
  EXPECT_TRUE(Push(AnswerBytes)->pushEvent);
  EXPECT_FALSE(IsAnswered());
}

}  // namespace
}  // namespace zelmar::test
