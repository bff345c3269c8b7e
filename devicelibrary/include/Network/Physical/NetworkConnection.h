#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "Network/Physical/Connection.h"
#include "Network/Transport/UDPEventChannel.h"

namespace zelmar::network::physical {

// A device reached through a socket. Its channels are the link, then the ports opened for the events that it pushes.
class NetworkConnection : public Connection {
 public:
  // The event channels do not count, or opening one would make the device look changed to its monitor.
  std::size_t GetChannelCount() const override { return 1; }

  // Null when the port cannot be opened.
  std::shared_ptr<transport::UDPEventChannel> OpenEventChannel(std::uint16_t port);

  // False when the port was not open. The socket closes when the last holder lets go of the channel.
  bool CloseEventChannel(std::uint16_t port);

 protected:
  NetworkConnection(ConnectionType type, const std::string& id, std::string eventBindHost);

  virtual std::shared_ptr<transport::Channel> MakeLinkChannel() const = 0;

  // Asks the device to push its events to a port that has just been opened.
  virtual bool RequestEvents(transport::UDPEventChannel& /*channel*/, std::uint16_t /*port*/) const { return true; }

 private:
  ChannelList GetChannels(const ChannelList& previous) override;

  const std::string eventBindHost_;

  std::mutex eventsMutex_;  // Guards eventChannels_. A refresh takes it, so it is never held around one.
  ChannelList eventChannels_;
};

}  // namespace zelmar::network::physical
