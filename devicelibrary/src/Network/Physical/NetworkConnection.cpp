#include "Network/Physical/NetworkConnection.h"

#include <algorithm>
#include <utility>

#include "Utilities/Text.h"

namespace zelmar::network::physical {

NetworkConnection::NetworkConnection(ConnectionType type, const std::string& id, std::string eventBindHost)
    : Connection(type, utilities::Utf8ToWide(id)), eventBindHost_(std::move(eventBindHost)) {}

std::shared_ptr<transport::UDPEventChannel> NetworkConnection::OpenEventChannel(std::uint16_t port) {
  auto channel = std::make_shared<transport::UDPEventChannel>(eventBindHost_, port);
  if (!channel->IsOpen() || !RequestEvents(*channel, port)) {
    return nullptr;
  }
  {
    const std::lock_guard lock(eventsMutex_);
    eventChannels_.push_back(channel);
  }
  RefreshChannels();
  return channel;
}

bool NetworkConnection::CloseEventChannel(std::uint16_t port) {
  {
    const std::lock_guard lock(eventsMutex_);
    const auto found = std::ranges::find(eventChannels_, std::to_wstring(port), &transport::Channel::GetName);
    if (found == eventChannels_.end()) {
      return false;
    }
    eventChannels_.erase(found);
  }
  RefreshChannels();
  return true;
}

ChannelList NetworkConnection::GetChannels(const ChannelList& /*previous*/) {
  ChannelList channels{MakeLinkChannel()};
  const std::lock_guard lock(eventsMutex_);
  channels.insert(channels.end(), eventChannels_.begin(), eventChannels_.end());
  return channels;
}

}  // namespace zelmar::network::physical
