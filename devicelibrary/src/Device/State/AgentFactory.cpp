/*
 * Makes configuration agents and keeps weak pointers to them, so that a shutdown reaches those
 * still in use without keeping any alive. Once shut down, the factory still makes agents, but they
 * are shut down before they are handed out.
 */
#include "Device/State/AgentFactory.h"

#include <utility>

namespace zelmar::device {

std::shared_ptr<configuration::Agent> AgentFactory::Make(const firmware::Firmware& record,
                                                         protocol::Invoker::ChannelMap channels) {
  auto agent = std::make_shared<configuration::Agent>(registry_, std::make_shared<firmware::Firmware>(record));
  agent->SetChannels(std::move(channels));

  // The flag and the list share one lock: an agent is either listed before Shutdown walks the
  // list, or finds the flag set here.
  const std::lock_guard lock(mutex_);
  if (shutDown_) {
    agent->Shutdown();
  }
  std::erase_if(agents_, [](const auto& known) { return known.expired(); });
  agents_.push_back(agent);
  return agent;
}

void AgentFactory::Shutdown() {
  const std::lock_guard lock(mutex_);
  shutDown_ = true;
  for (const auto& known : agents_) {
    if (const auto agent = known.lock()) {
      agent->Shutdown();
    }
  }
}

void AgentFactory::Join() {
  Shutdown();
  std::unique_lock lock(mutex_);
  const auto agents = agents_;
  lock.unlock();
  // Works on a copy without the lock, so that Make and IsShutDown need not wait for agents to
  // finish.
  for (const auto& known : agents) {
    if (const auto agent = known.lock()) {
      agent->Join();
    }
  }
}

bool AgentFactory::IsShutDown() const {
  const std::lock_guard lock(mutex_);
  return shutDown_;
}

}  // namespace zelmar::device
