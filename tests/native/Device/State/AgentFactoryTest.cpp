/*
 * Shows that Join waits for an exchange that is under way and that the agent refuses calls
 * afterwards, with a scripted channel that holds its answer back until the shutdown has begun.
 */
#include "Device/State/AgentFactory.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "Device/BuiltInCommands.h"
#include "Utilities/Signal.h"
#include "support/Channels/ScriptedChannel.h"
#include "support/Eventually.h"

namespace zelmar::device {
namespace {

TEST(AgentFactory, JoinOutlastsTheExchangeUnderWayAndLaterOnesAreRefused) {
  AgentFactory agents(BuiltInCommands());
  utilities::Signal begun;
  std::atomic<bool> answered = false;
  const auto channel = std::make_shared<test::ScriptedChannel>("config");
  channel->AnswerValues([&](const test::WireRequest&) {
    begun.Raise();
    EXPECT_TRUE(test::Eventually([&] { return agents.IsShutDown(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // Time for a Join that does not wait to return.
    answered = true;
    return utilities::Bytes{42};
  });
  const auto agent =
      agents.Make({.productType = ProductType::Qorb5, .version = {9, 9, 9}, .ubootVersion = {}}, {{"hid", channel}});
  const std::jthread caller([&] { EXPECT_EQ(agent->Invoke("speaker_bass_level")->integer, 42); });
  // Without this wait Join could come first, and the call would be refused instead of being under
  // way.
  begun.Wait();

  agents.Join();

  // Still false if Join came back before the handler was done.
  EXPECT_TRUE(answered);
  EXPECT_EQ(agent->Invoke("speaker_bass_level")->status, "ErrorNoActiveConnection");
}

}  // namespace
}  // namespace zelmar::device
