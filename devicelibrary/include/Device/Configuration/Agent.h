#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "Device/Command/CommandCatalogue.h"
#include "Device/Command/Invoker.h"
#include "Device/Command/Sequence.h"

namespace zelmar::device::configuration {

// Runs one device's property commands by wire name. Any thread may call it; each call blocks until it has its
// response, which is never null, and none throws but LoadCommands.
class Agent : public protocol::Invoker {
 public:
  Agent(const command::CommandRegistry& registry, FirmwarePtr firmware);

  command::ResponsePtr Invoke(const std::string& name) { return Execute(name, {}, nullptr); }
  command::ResponsePtr InvokeWithValues(const std::string& name, const std::vector<int>& values) {
    return Execute(name, values, nullptr);
  }

  // Sends the command until it succeeds, six times at most.
  command::ResponsePtr Execute(const std::string& name, const std::vector<int>& values,
                               const command::ReplyText& replyText) {
    return Send(name, values, replyText, MaxSends);
  }

  // Sends the command once, whatever comes of it.
  command::ResponsePtr ExecuteOnce(const std::string& name, const std::vector<int>& values) {
    return Send(name, values, nullptr, 1);
  }

  // Runs `requests` as one job of the worker. The Execute calls that it makes on this agent follow one another, and no
  // other caller's request comes between them.
  command::ResponsePtr ExecuteTogether(const std::function<command::ResponsePtr()>& requests) {
    return RunOnWorker(requests);
  }

  // The channel on which commands travel: "uniconnect" if the device has one, else "config". Null without either.
  ChannelPtr FindCommandChannel() const;

  // Finds out which properties the device supports without asking it, and tells a simulated device.
  // Throws MissingChannel when there is no command channel.
  command::CommandCatalogue LoadCommands() const;

  // The command that decodes a pushed event. Null unless the named property is pushed under these ids.
  std::unique_ptr<command::Command> CreatePushCommand(std::string_view name, std::uint8_t category,
                                                      std::uint8_t function) const;

  // Whether writing some other property depends on this one. The agent learns its value from gets and sets, so it
  // should be read once when the device starts.
  static bool IsContextProperty(std::string_view name);

  // For a link that reserves some of the configuration packets' sequence numbers.
  void SetConfigSequenceRange(command::SequenceRange range);

 private:
  static constexpr std::int32_t UnknownValue = std::numeric_limits<std::int32_t>::max();
  static constexpr std::uint32_t MaxSends = 6;

  command::ResponsePtr Send(const std::string& name, const std::vector<int>& values,
                            const command::ReplyText& replyText, std::uint32_t sends);

  command::CommandArgs NextRequestArgs(const ChannelPtr& channel);
  command::CommandArgs ProbeArgs(ChannelPtr channel) const;
  command::ResponsePtr CheckContext(const std::string& name, const std::vector<int>& values) const;
  void RememberContext(const std::string& name, const std::vector<int>& values, const command::Response& response);
  command::ResponsePtr Attempt(const std::string& name, command::Command& request);

  mutable std::mutex mutex_;  // Guards all that follows.
  command::SequenceRange configSequences_ = command::ConfigSequences;
  std::uint8_t configSequence_ = command::ConfigSequences.max;
  std::uint8_t ucpSequence_ = command::UcpSequences.min;
  std::int32_t contextValue_ = UnknownValue;
};

}  // namespace zelmar::device::configuration
