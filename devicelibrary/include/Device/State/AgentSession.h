#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Device/Command/CommandCatalogue.h"
#include "Device/Command/Response.h"
#include "Device/State/AgentFactory.h"
#include "Device/State/ConnectionSet.h"

namespace zelmar::device {

// A device's configuration agent and its catalogue, which are replaced together at each start. A request that is under
// way keeps the agent it began with. Any thread may use it.
class AgentSession {
 public:
  explicit AgentSession(AgentFactory& factory) : factory_(factory) {}

  // Sets up a new agent on the connections. Throws MissingChannel, and changes nothing, when they offer no channel.
  void ConfigureAgent(const firmware::Firmware& record, const ConnectionSet& connections);

  // Moves the agent to the channels of these connections, without a word to the device.
  void RegisterChannels(const ConnectionSet& connections);

  // Lets go of the agent and its channels. The catalogue stays.
  void Close();

  // Gets or sets a property, whatever state the device is in, and waits for the response, which is never null.
  command::ResponsePtr Request(const std::string& name, const std::vector<int>& values = {},
                               const command::ReplyText& replyText = nullptr) const;

  // The same, but sent only once, even if it fails.
  command::ResponsePtr RequestOnce(const std::string& name, const std::vector<int>& values) const;

  // Runs `requests`, which make theirs through Request, with no other request of the device between them. The response
  // is that of `requests`, or the refusal of a device without an agent.
  command::ResponsePtr RequestTogether(const std::function<command::ResponsePtr()>& requests) const;

  // Null before the first start and after Close.
  std::shared_ptr<configuration::Agent> GetAgent() const;

  // Never null.
  std::shared_ptr<const command::CommandCatalogue> GetCatalogue() const;

  // The channel on which requests travel, or null; and what lies under it.
  protocol::Invoker::ChannelPtr CommandChannel() const;
  bool RunsOver(network::transport::ChannelType transport) const;
  bool IsSimulated() const;

  // Whether requests are being refused for good.
  bool IsShutDown() const { return factory_.IsShutDown(); }

 private:
  AgentFactory& factory_;

  mutable std::mutex mutex_;  // Guards the members below.
  std::shared_ptr<configuration::Agent> agent_;
  std::shared_ptr<const command::CommandCatalogue> catalogue_ = std::make_shared<command::CommandCatalogue>();
};

}  // namespace zelmar::device
