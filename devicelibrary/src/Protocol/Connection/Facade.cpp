#include "Protocol/Connection/Facade.h"

#include <utility>

namespace zelmar::protocol::connection {

Facade::Facade(std::shared_ptr<network::physical::Connection> connection) : connection_(std::move(connection)) {}

ChannelMap Facade::GetChannels() const {
  const std::lock_guard lock(mutex_);
  return channels_;
}

std::shared_ptr<channel::Facade> Facade::FindChannel(const std::string& key) const {
  const std::lock_guard lock(mutex_);
  const auto found = channels_.find(key);
  return found == channels_.end() ? nullptr : found->second;
}

void Facade::StoreChannel(const std::string& key, std::shared_ptr<channel::Facade> facade) {
  const std::lock_guard lock(mutex_);
  channels_.insert_or_assign(key, std::move(facade));
}

bool Facade::RemoveChannel(const std::string& key) {
  const std::lock_guard lock(mutex_);
  return channels_.erase(key) > 0;
}

}  // namespace zelmar::protocol::connection
