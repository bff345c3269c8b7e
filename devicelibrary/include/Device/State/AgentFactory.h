#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "Device/Command/CommandRegistry.h"
#include "Device/Configuration/Agent.h"

namespace zelmar::device {

// Makes configuration agents and keeps sight of them, so that a shutdown also reaches the short-lived ones and those
// that have been replaced but still serve a request. Any thread may use it.
class AgentFactory {
 public:
  explicit AgentFactory(const command::CommandRegistry& registry) : registry_(registry) {}

  std::shared_ptr<configuration::Agent> Make(const firmware::Firmware& record, protocol::Invoker::ChannelMap channels);

  // Shuts down every agent, present and future. Does not wait.
  void Shutdown();
  bool IsShutDown() const;

  // Shuts down, and waits for the exchanges that are under way.
  void Join();

 private:
  const command::CommandRegistry& registry_;

  mutable std::mutex mutex_;  // Guards the members below.
  std::vector<std::weak_ptr<configuration::Agent>> agents_;
  bool shutDown_ = false;
};

}  // namespace zelmar::device
