/*
 * Holds the agent that carries out requests, and the catalogue of commands loaded from it.
 * ConfigureAgent prepares both and swaps them in at the end, while RegisterChannels gives the
 * present agent new channels. Requests copy the shared pointer under the mutex and then work
 * without it, so one in progress keeps its agent even when the session is closed or configured
 * again.
 */
#include "Device/State/AgentSession.h"

#include <utility>

#include "Device/Command/Sequence.h"
#include "Device/State/ChannelSelection.h"
#include "Protocol/Channel/ChannelNames.h"

namespace zelmar::device {

namespace {

using network::transport::ChannelType;

constexpr command::SequenceRange SpiSequences{3, 127};

// Merges the channels of the connections by protocol. For the same protocol the later connection
// wins: File and Socket transports both go by "mock", so a channel from a socket connection
// replaces one from a file connection.
protocol::Invoker::ChannelMap CommandChannelsOf(const ConnectionSet& connections) {
  protocol::Invoker::ChannelMap channels;
  for (const ConnectionFacadePtr& connection : connections.FirstOfEachKind()) {
    for (auto& [protocol, channel] : TakeUpCommandChannels(*connection)) {
      channels[protocol] = std::move(channel);
    }
  }
  return channels;
}

// Sets the mask of sticky errors for receiving and for transmitting.
void ConfigureStickyErrors(configuration::Agent& agent) {
  constexpr int SetMask = 1;
  constexpr int AllErrors = 31;

  const auto channel = agent.FindChannel(protocol::channel::names::UniConnect);
  if (channel == nullptr) {
    return;
  }
  if (channel->GetTransportType() == ChannelType::Hid || channel->GetTransportType() == ChannelType::UdpSocket) {
    for (const int group : {0, 1}) {
      // Sends {1, 0, 31} and then {1, 1, 31}, where 31 has the five lowest bits set. The results
      // are not looked at, so a refusal does not stop the configuration.
      agent.InvokeWithValues("sticky_errors", {SetMask, group, AllErrors});
    }
  }
}

}  // namespace

void AgentSession::ConfigureAgent(const firmware::Firmware& record, const ConnectionSet& connections) {
  std::shared_ptr<configuration::Agent> agent = factory_.Make(record, CommandChannelsOf(connections));
  // Set before the agent is used for any command, which the next steps already do.
  if (connections.Find(network::physical::ConnectionType::Spi) != nullptr) {
    agent->SetConfigSequenceRange(SpiSequences);
  }
  ConfigureStickyErrors(*agent);
  auto catalogue = std::make_shared<const command::CommandCatalogue>(agent->LoadCommands());

  // Other threads see the new agent only now that it is ready, and together with its catalogue.
  // The old pair ends up in the local variables, which are destroyed after the lock is released
  // because they were declared before it.
  const std::lock_guard lock(mutex_);
  agent_.swap(agent);
  catalogue_.swap(catalogue);
}

void AgentSession::RegisterChannels(const ConnectionSet& connections) {
  const auto agent = GetAgent();
  if (agent == nullptr) {
    return;
  }
  agent->SetChannels(CommandChannelsOf(connections));
  // Looked up after SetChannels, so that the list of commands goes to a channel of the new set.
  if (const auto channel = agent->FindCommandChannel()) {
    channel->SetSupportedCommands(GetCatalogue()->commands);
  }
}

void AgentSession::Close() {
  // Declared before the lock, so that the agent is let go after the mutex is free. The catalogue
  // stays, and GetCatalogue still returns it after closing.
  std::shared_ptr<configuration::Agent> closed;
  const std::lock_guard lock(mutex_);
  agent_.swap(closed);
}

command::ResponsePtr AgentSession::Request(const std::string& name, const std::vector<int>& values,
                                           const command::ReplyText& replyText) const {
  if (const auto agent = GetAgent()) {
    return agent->Execute(name, values, replyText);
  }
  // Tells a caller why there is no agent: after a shutdown the connection is gone, otherwise there
  // is just no channel to send on.
  return IsShutDown() ? command::MakeNoConnectionResponse() : command::MakeNoChannelResponse();
}

command::ResponsePtr AgentSession::RequestOnce(const std::string& name, const std::vector<int>& values) const {
  if (const auto agent = GetAgent()) {
    return agent->ExecuteOnce(name, values);
  }
  return IsShutDown() ? command::MakeNoConnectionResponse() : command::MakeNoChannelResponse();
}

// Without an agent, the function passed in is not called at all.
command::ResponsePtr AgentSession::RequestTogether(const std::function<command::ResponsePtr()>& requests) const {
  if (const auto agent = GetAgent()) {
    return agent->ExecuteTogether(requests);
  }
  return IsShutDown() ? command::MakeNoConnectionResponse() : command::MakeNoChannelResponse();
}

std::shared_ptr<configuration::Agent> AgentSession::GetAgent() const {
  const std::lock_guard lock(mutex_);
  return agent_;
}

std::shared_ptr<const command::CommandCatalogue> AgentSession::GetCatalogue() const {
  const std::lock_guard lock(mutex_);
  return catalogue_;
}

// Looked up on each call, since RegisterChannels can change the answer. RunsOver and IsSimulated
// are false when there is no channel.
protocol::Invoker::ChannelPtr AgentSession::CommandChannel() const {
  const auto agent = GetAgent();
  return agent != nullptr ? agent->FindCommandChannel() : nullptr;
}

bool AgentSession::RunsOver(ChannelType transport) const {
  const auto channel = CommandChannel();
  return channel != nullptr && channel->GetTransportType() == transport;
}

bool AgentSession::IsSimulated() const {
  const auto channel = CommandChannel();
  return channel != nullptr && network::transport::IsSimulated(channel->GetTransportType());
}

}  // namespace zelmar::device
