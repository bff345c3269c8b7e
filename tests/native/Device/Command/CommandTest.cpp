#include "Device/Command/Command.h"

#include <gmock/gmock.h>

#include "Device/Command/Invoker.h"
#include "Utilities/BoundedTypes/value.h"
#include "support/Channels/ScriptedChannel.h"
#include "support/Hex.h"

namespace zelmar::device::command {
namespace {

using namespace support;
using network::transport::ChannelType;
using test::ScriptedChannel;
using testing::StrEq;
using testing::ThrowsMessage;

class IdleCommand final : public Command {
 public:
  IdleCommand()
      : Command({.firmware = std::make_shared<firmware::Firmware>(), .channel = std::make_shared<ScriptedChannel>()}) {}

  ResponsePtr Execute() override { return MakeResponse("Success"); }
};

class OpenInvoker final : public protocol::Invoker {
 public:
  explicit OpenInvoker(const CommandRegistry& registry) : Invoker(registry, nullptr, {}) {}

  using Invoker::RunOnWorker;
};

auto Refuses(const std::string& text) { return ThrowsMessage<UnsupportedCommandException>(StrEq(text)); }

TEST(Command, ALongValueReplacesThePayloadUnlessItIsRefused) {
  IdleCommand command;
  command.access = Access::ReadWrite;
  command.range = {0, 5'000'000'000};
  command.SetValue(7);
  command.SetLongValue(0x1'0000'0102);
  EXPECT_THAT([&] { command.SetLongValue(5'000'000'001); },
              ThrowsMessage<utilities::BoundedValueException<int>>(
                  StrEq("BoundedValueException: !(0<=5000000001<=5000000000)")));
  EXPECT_EQ(command.payload.Take(), test::Hex("02 01 00 00 01 00 00 00"));
}

TEST(Command, RefusesValuesOfAFormThatItDoesNotTake) {
  IdleCommand command;
  const auto readOnly = Refuses("UnsupportedCommandException: this command is read-only.");
  EXPECT_THAT([&] { command.SetValues({0}); }, readOnly);
  EXPECT_THAT([&] { command.SetLongValue(0); }, readOnly);
  EXPECT_THAT([&] { command.SetStringValue("0"); },
              Refuses("Setting a string payload is not supported for this command."));
  for (const std::vector<int>& values : {std::vector<int>{}, {0, 0}}) {
    EXPECT_THAT([&] { command.SetValues(values); },
                Refuses("UnsupportedCommandException: this function has no definition taking a vector of values with "
                        "size greater than one."));
  }
}

TEST(Support, MayBeLimitedToSomeTransportsAndBuildNumbers) {
  static constexpr std::uint32_t Builds[] = {7, 9};
  const Support limited{.products = Qorb5, .builds = Release, .transports = ChannelType::Hid, .buildWhitelist = Builds};
  EXPECT_TRUE(limited.Admits({ProductType::Qorb5, {1, 0, 9}}, ChannelType::Hid));
  EXPECT_FALSE(limited.Admits({ProductType::Qorb5, {1, 0, 9}}, ChannelType::Bulk));
  EXPECT_FALSE(limited.Admits({ProductType::Qorb5, {1, 0, 8}}, ChannelType::Hid));
}

TEST(Response, AStatusOutsideTheTableKeepsItsName) {
  const ResponsePtr response = MakeResponse("success");
  EXPECT_EQ(std::tie(response->status, response->code), std::tuple("success", 499));
}

TEST(CommandRegistry, KeepsTheFirstFactoryOfAName) {
  CommandRegistry registry;
  registry.Register("idle", [](const CommandArgs&) { return std::make_unique<IdleCommand>(); });
  registry.Register("idle", [](const CommandArgs&) { return nullptr; });
  EXPECT_NE(registry.Create("idle", {}), nullptr);
}

TEST(Invoker, FindsChannelsByKeyWhenItPrefersNoProtocol) {
  const CommandRegistry registry;
  OpenInvoker invoker(registry);
  const auto newer = std::make_shared<ScriptedChannel>("config");
  invoker.AddChannel("udp", std::make_shared<ScriptedChannel>("config"));
  invoker.AddChannel("udp", newer);
  EXPECT_EQ(invoker.GetChannel("hid", "udp"), newer);
  EXPECT_THROW(invoker.GetChannel("config"), int);
}

TEST(Invoker, AnswersWorkThatThrowsEvenFromItsOwnWorker) {
  const CommandRegistry registry;
  OpenInvoker invoker(registry);
  const auto fail = []() -> ResponsePtr { throw 42; };
  EXPECT_EQ(invoker.RunOnWorker(fail)->status, "ErrorUnknown");
  EXPECT_EQ(invoker.RunOnWorker([&] { return invoker.RunOnWorker(fail); })->status, "ErrorUnknown");
}

}  // namespace
}  // namespace zelmar::device::command
