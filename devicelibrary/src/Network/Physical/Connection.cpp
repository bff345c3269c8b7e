#include "Network/Physical/Connection.h"

#include <algorithm>
#include <utility>

namespace zelmar::network::physical {

Connection::Connection(ConnectionType type, std::wstring id) : type_(type), id_(std::move(id)) {}

ChannelList Connection::GetCachedChannels() const {
  const std::lock_guard lock(mutex_);
  return channels_;
}

std::size_t Connection::GetChannelCount() const {
  const std::lock_guard lock(mutex_);
  return channels_.size();
}

bool Connection::HasSameChannelsAs(const Connection& other) const {
  return GetChannelCount() == other.GetChannelCount();
}

void Connection::RefreshChannels() {
  const std::lock_guard lock(mutex_);
  const ChannelList previous = std::exchange(channels_, {});
  for (auto& channel : GetChannels(previous)) {
    if (std::ranges::find(channels_, channel) == channels_.end()) {
      channels_.push_back(std::move(channel));
    }
  }
}

}  // namespace zelmar::network::physical
